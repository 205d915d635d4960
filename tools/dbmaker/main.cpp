// dbmaker: makes the diary's database file and its accounts.
//
//   dbmaker create PATH [USER]   a new database at PATH (with the account USER when given)
//   dbmaker adduser PATH USER    adds the account USER
//   dbmaker passwd PATH USER     sets a new password of the account USER
//
// PATH is a Windows path of the machine (C:\Program Files\Diary\DATA\Diary.mdb) or a host path. The
// database password is the diary's own setting (DIARY_DB_PASSWORD, its file, or the build's default).
// An account's password is read from the terminal, asked twice without echo, or else from the first
// line of standard input; it is never taken from the command line.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#include "DM.h"
#include "DbMaker.h"
#include "cp936.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: dbmaker create PATH [USER]\n"
                 "       dbmaker adduser PATH USER\n"
                 "       dbmaker passwd PATH USER\n"
                 "The password of USER is read from the terminal or from standard input.\n");
    return 2;
}

// One line of standard input. On a terminal echo is off while it is read; the change takes effect at
// once and keeps what was typed ahead.
std::string ReadLine(bool terminal) {
    termios old {};
    bool quiet = terminal && tcgetattr(STDIN_FILENO, &old) == 0;
    if (quiet) {
        termios noEcho = old;
        noEcho.c_lflag &= static_cast<tcflag_t>(~ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &noEcho);
    }
    std::string line;
    bool got = static_cast<bool>(std::getline(std::cin, line));
    if (quiet) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fputc('\n', stderr);
    }
    if (!got)
        throw std::runtime_error(terminal ? "no password was typed on the terminal (its input ended)"
                                          : "no password was given: standard input (not a terminal) has no first line");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::string AskPassword(const std::string& user) {
    if (!isatty(STDIN_FILENO)) return ReadLine(false);
    std::fprintf(stderr, "Password for %s: ", user.c_str());
    std::string a = ReadLine(true);
    std::fprintf(stderr, "Again: ");
    std::string b = ReadLine(true);
    if (a != b) throw std::runtime_error("the two passwords differ");
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    std::string cmd = argv[1];
    bool known = (cmd == "create" && (argc == 3 || argc == 4)) || ((cmd == "adduser" || cmd == "passwd") && argc == 4);
    if (!known) return Usage();
    std::string path = DbMakerHostPath(argv[2]);
    if (path.empty()) {
        std::fprintf(stderr, "dbmaker: the drive of %s does not exist\n", argv[2]);
        return 1;
    }
    try {
        DiaryKeySetting setting = ReadDiaryKeySetting();
        if (setting.source == DiaryKeySource::BuildDefault)
            std::fprintf(stderr,
                         "dbmaker: warning: keying with the build's default database password, which every copy of the "
                         "program knows; set DIARY_DB_PASSWORD or an owner-only key file (DIARY_DB_PASSWORD_FILE, "
                         "~/.config/diary/db-password)\n");
        const AnsiString& key = setting.password;
        if (cmd == "create") {
            if (argc == 4)
                CreateDiaryDatabase(path, key, argv[3], AskPassword(argv[3]));
            else
                CreateDiaryDatabase(path, key);
        } else if (cmd == "adduser") {
            AddDiaryAccount(path, key, argv[3], AskPassword(argv[3]));
        } else {
            SetDiaryPassword(path, key, argv[3], AskPassword(argv[3]));
        }
    } catch (const Exception& e) {  // the settings' errors, in the diary's code page
        std::fprintf(stderr, "dbmaker: %s\n", cp936_to_utf8(e.Message.view()).c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dbmaker: %s\n", e.what());
        return 1;
    }
    return 0;
}
