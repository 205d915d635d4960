// The program entry of a program written on the class library: the application object (a global
// of the program) runs through AfxWinMain.
#include "afxwin.h"
#include "kernel.h"

int main() {
    static std::string tail = kernel::command_tail();
    return AfxWinMain(reinterpret_cast<HINSTANCE>(::GetModuleHandleA(nullptr)), nullptr, tail.data(), SW_SHOWDEFAULT);
}
