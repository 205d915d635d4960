// The database maker tool, run as a program.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "diary_fixture.h"

namespace {

// The result of one tool run. For pipe runs, err holds standard error only. For terminal runs it
// holds everything the terminal showed, prompts included.
struct ToolRun {
    int status = -1;   // the exit status, -1 when it did not exit
    std::string err;   // what it wrote on standard error
};

// Runs the tool with a text on its standard input (a pipe).
ToolRun RunToolFor(const std::string& args, const std::string& input) {
    // The process ID keeps separate test processes from sharing the file. The file is removed
    // after it is read.
    std::string errFile = (std::filesystem::temp_directory_path() / ("dbmaker-err-" + std::to_string(getpid()))).string();
    // Arguments go to the shell as given, so callers single-quote paths that hold spaces or
    // backslashes, as the fixture's path does. Standard error goes to a file because popen carries
    // only one direction.
    std::string cmd = std::string("'") + DBMAKER_PATH + "' " + args + " 2>'" + errFile + "'";
    ToolRun r;
    // Write mode feeds the tool's standard input. Its standard output is not captured.
    FILE* p = popen(cmd.c_str(), "w");
    if (!p) return r;
    fputs(input.c_str(), p);
    // pclose waits for the tool and returns its wait status. A tool ended by a signal is reported
    // as -1.
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(errFile);
    return r;
}

int RunTool(const std::string& args, const std::string& input) { return RunToolFor(args, input).status; }

// Runs the tool on a terminal whose input already holds a text when the tool starts, as when a person
// types ahead. Gives the terminal an end of input after a few seconds if the tool is still waiting.
ToolRun RunToolOnTerminal(const std::vector<std::string>& args, const std::string& typedAhead) {
    ToolRun r;
    // The child blocks on this pipe until the parent has written the typed-ahead text into the
    // terminal. That way the text is always waiting before execv runs the tool.
    int sync[2];
    if (pipe(sync) != 0) return r;
    int master = -1;
    // The child's standard input, output and error become the terminal. The parent reads and
    // writes through master.
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return r;
    if (pid == 0) {
        close(sync[1]);
        char go;
        // Exit 126 marks a failed wait for the go signal and 127 a failed execv, so neither looks
        // like a tool exit of 0 or 1.
        if (read(sync[0], &go, 1) != 1) _exit(126);  // the input is on the terminal before the tool runs
        std::vector<char*> argv{const_cast<char*>("dbmaker")};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(DBMAKER_PATH, argv.data());
        _exit(127);
    }
    close(sync[0]);
    // Bytes written to master arrive as typed input on the tool's terminal.
    EXPECT_EQ(write(master, typedAhead.data(), typedAhead.size()), static_cast<ssize_t>(typedAhead.size()));
    EXPECT_EQ(write(sync[1], "x", 1), 1);
    close(sync[1]);
    auto start = std::chrono::steady_clock::now();
    bool ended = false;
    int status = 0;
    // Every 100 ms the loop collects terminal output, then checks for the child's exit without
    // blocking, so a tool that finishes early ends the loop at once.
    while (!ended) {
        pollfd pfd{master, POLLIN, 0};
        if (poll(&pfd, 1, 100) > 0) {
            char buf[256];
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) r.err.append(buf, static_cast<size_t>(n));
        }
        ended = waitpid(pid, &status, WNOHANG) == pid;
        auto waited = std::chrono::steady_clock::now() - start;
        // After 5 seconds, each pass sends end of input again. After 15 seconds the child is
        // killed and reaped, so its status becomes -1 through the WIFEXITED check below.
        if (!ended && waited > std::chrono::seconds(5)) {
            // A failed write ends the loop before the child is reaped, and status then stays 0.
            if (write(master, "\x04", 1) != 1) break;  // end of input on an empty line
        }
        if (!ended && waited > std::chrono::seconds(15)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ended = true;
        }
    }
    close(master);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Saves the three environment variables, supplies the database key through the environment, and
// points the config folder into the test root. No key file is found unless a test writes one.
// TearDown unsets all three and restores only those that were set before.
class DbMakerToolTest : public RootTest {
protected:
    void SetUp() override {
        for (const char* v : {"DIARY_DB_PASSWORD", "DIARY_DB_PASSWORD_FILE", "XDG_CONFIG_HOME"})
            if (const char* old = std::getenv(v)) saved.emplace_back(v, old);
        unsetenv("DIARY_DB_PASSWORD_FILE");
        setenv("XDG_CONFIG_HOME", (root.path() + "/config").c_str(), 1);  // no key file there
        setenv("DIARY_DB_PASSWORD", kTestKey, 1);
    }
    void TearDown() override {
        for (const char* v : {"DIARY_DB_PASSWORD", "DIARY_DB_PASSWORD_FILE", "XDG_CONFIG_HOME"}) unsetenv(v);
        for (auto& [k, v] : saved) setenv(k.c_str(), v.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::string>> saved;
    // Single-quoted for the shell because of the space and backslashes. The tests find the same
    // file on disk through root.host.
    const std::string path = "'C:\\Program Files\\Diary\\DATA\\Diary.mdb'";
    AnsiString Conn() const { return DiaryConnectionString("C:\\Program Files\\Diary\\", kTestKey); }
    // Opens the database with the given key under the given program folder, and reports one of
    // three outcomes as a string. The defaults match the fixture's path and key.
    std::string login(const AnsiString& user, const AnsiString& password, const AnsiString& key = kTestKey,
                      const AnsiString& programFolder = "C:\\Program Files\\Diary\\") {
        TADOQuery q(nullptr);
        q.ConnectionString = DiaryConnectionString(programFolder, key);
        q.SQL->Add("select * from Admin where UserName=:UserName");
        q.Parameters->ParamByName("UserName")->Value = user;
        q.Open();
        // An unknown name is reported before any password comparison.
        if (q.RecordCount == 0) return "no such user";
        return LoginPasswordMatches(&q, password) ? "ok" : "wrong password";
    }
};

}  // namespace

// A second create on the same path must fail and leave the first password working. Names are
// compared without regard to case: "DIARY" clashes with Diary, and passwd on "diary" changes
// Diary. A UTF-8 name and password log in in their cp936 forms.
TEST_F(DbMakerToolTest, MakesADatabaseTheDiaryOpensAndAddsAccounts) {
    ASSERT_EQ(RunTool("create " + path + " Diary", "first pass\n"), 0);
    EXPECT_EQ(login("Diary", "first pass"), "ok");
    EXPECT_EQ(login("Diary", "first"), "wrong password");
    EXPECT_NE(RunTool("create " + path, ""), 0) << "an existing file is never replaced";
    EXPECT_EQ(login("Diary", "first pass"), "ok");
    ASSERT_EQ(RunTool("adduser " + path + " 张三", "密码\n"), 0) << "the command line and standard input are UTF-8";
    EXPECT_EQ(login(AnsiString(utf8_to_cp936("张三")), AnsiString(utf8_to_cp936("密码"))), "ok");
    EXPECT_NE(RunTool("adduser " + path + " DIARY", "x\n"), 0) << "user names are unique in any case";
    EXPECT_NE(RunTool("adduser " + path + " Third", ""), 0) << "no password on standard input: no account";
    EXPECT_EQ(login("Third", ""), "no such user");
    ASSERT_EQ(RunTool("passwd " + path + " diary", "changed\n"), 0);
    EXPECT_EQ(login("Diary", "changed"), "ok");
    EXPECT_NE(RunTool("passwd " + path + " Nobody", "x\n"), 0);
    EXPECT_NE(RunTool("create", ""), 0);
    std::string fresh = "'C:\\Other\\DATA\\Diary.mdb'";
    // A fresh path with a name but no password line fails, and so does a name the diary cannot
    // type; the file-existence check after them confirms neither left a database.
    EXPECT_NE(RunTool("create " + fresh + " Diary", ""), 0) << "no password: no database either";
    EXPECT_NE(RunTool("create " + fresh + " 😀", "x\n"), 0) << "a name the diary cannot type: no database either";
    EXPECT_FALSE(std::filesystem::exists(root.host("C:\\Other\\DATA\\Diary.mdb")));
    EXPECT_THROW(CreateDiaryDatabase(root.host("C:\\Other\\DATA\\Diary.mdb"), ""), std::runtime_error) << "never unencrypted";
    EXPECT_FALSE(std::filesystem::exists(root.host("C:\\Other\\DATA\\Diary.mdb")));
    // The key now differs from the one the file was made with, so opening it must fail.
    setenv("DIARY_DB_PASSWORD", "another-key", 1);
    EXPECT_NE(RunTool("adduser " + path + " Fourth", "x\n"), 0) << "the wrong database password is refused";
}

// A create with no name and empty input succeeds, so an account is optional at creation. Contrast
// the fresh create with a name and no password, which fails. Tables come back ordered by name:
// Admin, then Diary.
TEST_F(DbMakerToolTest, TheTablesAreThoseTheDiaryExpects) {
    ASSERT_EQ(RunTool("create " + path, ""), 0);
    TADOQuery q(nullptr);
    q.ConnectionString = Conn();
    q.SQL->Add("select name, sql from sqlite_master where type='table' order by name");
    q.Open();
    ASSERT_EQ(q.RecordCount, 2);
    EXPECT_EQ(q.FieldByName("sql")->AsString(),
              "CREATE TABLE Admin(ID INTEGER PRIMARY KEY, UserName TEXT UNIQUE COLLATE NOCASE, PassWord TEXT NOT NULL)");
    q.Next();
    EXPECT_EQ(q.FieldByName("sql")->AsString(), "CREATE TABLE Diary(ID INTEGER PRIMARY KEY, Content TEXT, Write_Date TEXT, Write_Time TEXT)");
    struct stat st {};
    EXPECT_EQ(stat(root.host("C:\\Program Files\\Diary\\DATA").c_str(), &st), 0) << "the DATA folder was made";
    // nothing but the database is left in the folder
    int files = 0;
    // Exactly one entry in DATA means the create left no side files behind.
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(root.host("C:\\Program Files\\Diary\\DATA"))) ++files;
    EXPECT_EQ(files, 1);
}

// With the key variable set, there is no warning. Once it is unset, the tool falls back to the
// build default and warns on standard error, and adduser then fails on a file keyed otherwise. A
// new database made this way opens with DIARY_DB_PASSWORD_DEFAULT.
TEST_F(DbMakerToolTest, KeysWithTheBuildDefaultOnlyWithAWarningAndNeverPastAnUnusableKeyFile) {
    const std::string warning = "dbmaker: warning: keying with the build's default database password";
    ToolRun set = RunToolFor("create " + path + " Diary", "pw\n");
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.err.find("warning"), std::string::npos) << "a password of its own: no warning";

    unsetenv("DIARY_DB_PASSWORD");
    ToolRun byDefault = RunToolFor("adduser " + path + " Second", "pw2\n");
    EXPECT_NE(byDefault.status, 0) << "the default is not this file's password";
    EXPECT_NE(byDefault.err.find(warning), std::string::npos) << byDefault.err;
    byDefault = RunToolFor("create 'C:\\Default\\DATA\\Diary.mdb' Diary", "pw\n");
    ASSERT_EQ(byDefault.status, 0) << byDefault.err;
    EXPECT_NE(byDefault.err.find(warning), std::string::npos) << byDefault.err;
    EXPECT_EQ(login("Diary", "pw", DIARY_DB_PASSWORD_DEFAULT, "C:\\Default\\"), "ok");

    // The key file is looked for at the config folder's diary/db-password. At this point the key
    // variable is still unset.
    std::string keyFile = root.path() + "/config/diary/db-password";
    std::filesystem::create_directories(root.path() + "/config/diary");
    std::ofstream(keyFile) << "file-key\n";
    // Modes that let the group or others read the file are refused with status 1. The run gives no
    // warning, shows none of the file's content in the message, and creates no database.
    for (mode_t mode : {0644, 0660}) {
        chmod(keyFile.c_str(), mode);
        ToolRun refused = RunToolFor("create 'C:\\Keyed\\DATA\\Diary.mdb' Diary", "pw\n");
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err.rfind("dbmaker: The database password file '" + keyFile + "' cannot be used: others may read or change it", 0), 0u)
            << refused.err;
        EXPECT_EQ(refused.err.find("warning"), std::string::npos);
        EXPECT_EQ(refused.err.find("file-key"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(root.host("C:\\Keyed\\DATA\\Diary.mdb")));
    }
    // With mode 0600 the file is used silently. The key is its first line without the newline:
    // "file-key\n" opens as "file-key".
    chmod(keyFile.c_str(), 0600);
    ToolRun keyed = RunToolFor("create 'C:\\Keyed\\DATA\\Diary.mdb' Diary", "pw\n");
    ASSERT_EQ(keyed.status, 0) << keyed.err;
    EXPECT_EQ(keyed.err, "");
    EXPECT_EQ(login("Diary", "pw", "file-key", "C:\\Keyed\\"), "ok");
}

// Under umask 022, a plain create would give 0644 and 0755. The tool and the library must still
// give 0600 and 0700, the library even under umask 0. Each umask is restored right after, so later
// steps see the old one.
TEST_F(DbMakerToolTest, TheDatabaseAndItsFolderAreOwnerOnly) {
    mode_t old = umask(022);
    int status = RunTool("create " + path + " Diary", "pw\n");
    umask(old);
    ASSERT_EQ(status, 0);
    struct stat file {}, folder {};
    ASSERT_EQ(stat(root.host("C:\\Program Files\\Diary\\DATA\\Diary.mdb").c_str(), &file), 0);
    ASSERT_EQ(stat(root.host("C:\\Program Files\\Diary\\DATA").c_str(), &folder), 0);
    EXPECT_EQ(file.st_mode & 07777, 0600u);
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    // the same for the library, under an open umask
    old = umask(0);
    std::string host = root.host("C:\\Open\\DATA\\Diary.mdb");
    CreateDiaryDatabase(host, kTestKey, "Diary", "pw", kTestOps, kTestMem);
    umask(old);
    ASSERT_EQ(stat(host.c_str(), &file), 0);
    ASSERT_EQ(stat(root.host("C:\\Open\\DATA").c_str(), &folder), 0);
    EXPECT_EQ(file.st_mode & 07777, 0600u);
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
}

TEST_F(DbMakerToolTest, PasswordsTheDiaryCannotTypeAreRefused) {
    ASSERT_EQ(RunTool("create " + path + " Diary", "before\n"), 0);
    const std::string refusal = "the password holds characters the diary cannot type";
    // Each string goes through passwd, adduser and create, each ending with status 1 and the
    // refusal message. The create leaves no file, and the library call throws too.
    for (const char* password : {"a\xF0\x9F\x98\x80z", "\xE0\xB8\x81", "ok\xF0\x9D\x84\x9E"}) {
        ToolRun passwd = RunToolFor("passwd " + path + " Diary", std::string(password) + "\n");
        EXPECT_EQ(passwd.status, 1);
        EXPECT_NE(passwd.err.find(refusal), std::string::npos) << passwd.err;
        ToolRun add = RunToolFor("adduser " + path + " Other", std::string(password) + "\n");
        EXPECT_EQ(add.status, 1);
        EXPECT_NE(add.err.find(refusal), std::string::npos) << add.err;
        ToolRun create = RunToolFor("create 'C:\\New\\DATA\\Diary.mdb' Diary", std::string(password) + "\n");
        EXPECT_EQ(create.status, 1);
        EXPECT_NE(create.err.find(refusal), std::string::npos) << create.err;
        EXPECT_FALSE(std::filesystem::exists(root.host("C:\\New\\DATA\\Diary.mdb")));
        EXPECT_THROW(SetDiaryPassword(root.host("C:\\Program Files\\Diary\\DATA\\Diary.mdb"), kTestKey, "Diary", password, kTestOps, kTestMem),
                     std::runtime_error);
    }
    // After all the refusals, the old password still logs in, "a?z" is not accepted, and Other was
    // never added.
    EXPECT_EQ(login("Diary", "before"), "ok") << "the old password stands";
    EXPECT_EQ(login("Diary", "a?z"), "wrong password");
    EXPECT_EQ(login("Other", "a?z"), "no such user");
    ASSERT_EQ(RunTool("passwd " + path + " Diary", "\xE5\xAF\x86\xE7\xA0\x81\n"), 0) << "Chinese is typed";
    EXPECT_EQ(login("Diary", A936("密码")), "ok");
}

TEST_F(DbMakerToolTest, ThePromptKeepsWhatWasTypedAheadAndAMissingPasswordSaysWhereItWasLookedFor) {
    // Both lines typed ahead are read, one for the prompt and one for the repeat. The prompts show
    // in err because the terminal carries all the tool's output.
    ToolRun typed = RunToolOnTerminal({"create", "C:\\Program Files\\Diary\\DATA\\Diary.mdb", "Diary"}, "typed ahead\ntyped ahead\n");
    ASSERT_EQ(typed.status, 0) << typed.err;
    EXPECT_NE(typed.err.find("Password for Diary: "), std::string::npos);
    EXPECT_NE(typed.err.find("Again: "), std::string::npos);
    EXPECT_EQ(login("Diary", "typed ahead"), "ok");

    ToolRun differ = RunToolOnTerminal({"passwd", "C:\\Program Files\\Diary\\DATA\\Diary.mdb", "Diary"}, "one\ntwo\n");
    EXPECT_EQ(differ.status, 1);
    EXPECT_NE(differ.err.find("the two passwords differ"), std::string::npos) << differ.err;

    // End of input alone gives the terminal's message, and empty piped input gives the exact
    // standard input message. After every failure in this test, the password typed ahead in the
    // first run still logs in.
    ToolRun none = RunToolOnTerminal({"passwd", "C:\\Program Files\\Diary\\DATA\\Diary.mdb", "Diary"}, "\x04");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no password was typed on the terminal"), std::string::npos) << none.err;
    ToolRun piped = RunToolFor("passwd " + path + " Diary", "");
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, "dbmaker: no password was given: standard input (not a terminal) has no first line\n");
    EXPECT_EQ(login("Diary", "typed ahead"), "ok");
}

TEST_F(DbMakerToolTest, AFileThatCannotBeOpenedLeavesNoHandleOpen) {
    std::string host = root.host("C:\\Program Files\\Diary\\DATA\\Diary.mdb");
    CreateDiaryDatabase(host, kTestKey);
    // Counts the entries in /proc/self/fd. The iterator's own descriptor is counted the same way
    // in both calls, so equal counts before and after mean that each of the 20 failed opens (wrong
    // key, missing file) released what it opened.
    auto openFiles = [] {
        int n = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
        return n;
    };
    int before = openFiles();
    for (int i = 0; i < 10; ++i) {
        EXPECT_THROW(AddDiaryAccount(host, "wrong-key", "X", "pw", kTestOps, kTestMem), std::runtime_error);
        EXPECT_THROW(AddDiaryAccount(host + ".absent", kTestKey, "X", "pw", kTestOps, kTestMem), std::runtime_error);
    }
    EXPECT_EQ(openFiles(), before);
}
