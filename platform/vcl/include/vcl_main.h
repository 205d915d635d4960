// The entry of a program written on the class library. The program defines VclMain and links
// plat_vclmain, whose main() makes the Application, runs VclMain and returns its result. An error
// escaping VclMain (one raised while the forms are created, say) shows the fatal error box,
// captioned "Application Error" with the error's message, and the program ends with exit code 1.
//
//   int VclMain() {
//       Application->Initialize();
//       Application->CreateForm(&LoginF);
//       ...
//       return Application->Run();
//   }
#pragma once

int VclMain();

// What main() does, for tests that run a program's entry in-process.
int RunVclMain(int (*entry)());
