// The diary's data module and every SQL text its windows run, on files the database maker wrote.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "diary_fixture.h"
#include "vfs.h"

TEST(DiaryDataModuleTest, SixQueriesAndSixSourcesInDeclarationOrderNothingOpen) {
    ScopedRoot root;
    // The caller's value is saved with its absence kept apart from an empty value, so it can be
    // put back exactly, or unset, as soon as the module exists.
    const char* savedKey = std::getenv("DIARY_DB_PASSWORD");
    std::string saved = savedKey ? savedKey : "";
    setenv("DIARY_DB_PASSWORD", "setting", 1);  // the module takes the password setting at creation
    // The module is built while the variable holds "setting", and the variable is restored before
    // any check. The connection strings still carry "setting", which shows the password is taken
    // when the module is created.
    auto* dm = new TDM1(nullptr);
    savedKey ? setenv("DIARY_DB_PASSWORD", saved.c_str(), 1) : unsetenv("DIARY_DB_PASSWORD");
    // The expected order interleaves the two kinds: five sources, then five queries, then the
    // sixth source and the sixth query. It is compared with the module's component list index by
    // index.
    const char* names[] = {"DataSource0", "DataSource1", "DataSource2", "DataSource3", "DataSource4", "ADOQuery0",
                           "ADOQuery1",   "ADOQuery2",   "ADOQuery3",   "ADOQuery4",   "DataSource5", "ADOQuery5"};
    // Twelve means the six queries and six sources and nothing else.
    ASSERT_EQ(dm->ComponentCount(), 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(dm->Components(i)->Name, names[i]) << i;
    TADOQuery* queries[] = {dm->ADOQuery0, dm->ADOQuery1, dm->ADOQuery2, dm->ADOQuery3, dm->ADOQuery4, dm->ADOQuery5};
    TDataSource* sources[] = {dm->DataSource0, dm->DataSource1, dm->DataSource2, dm->DataSource3, dm->DataSource4, dm->DataSource5};
    AnsiString folder = DiaryProgramFolder();
    // The expected string is a plain join, which is right only for a folder with no semicolon or
    // quote. Pos returns 0 when a text is absent, so a sum of 0 means none of the three occurs;
    // otherwise the test stops here.
    ASSERT_EQ(folder.Pos(";") + folder.Pos("'") + folder.Pos("\""), 0) << "a folder the text takes as it stands";
    AnsiString expected = AnsiString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + folder +
                          "DATA\\Diary.mdb;Jet OLEDB:Database Password=setting;Persist Security Info=False";
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(sources[i]->DataSet(), queries[i]) << i;
        EXPECT_TRUE(sources[i]->AutoEdit);
        EXPECT_EQ(queries[i]->Owner(), dm);
        // Each of the six queries gets the same string, with the database file at DATA\Diary.mdb
        // under the program folder.
        EXPECT_EQ(queries[i]->ConnectionString(), expected) << i;
        // Creating the module opens nothing, so no database is touched until a window opens a
        // query.
        EXPECT_FALSE(queries[i]->Active) << i;
    }
    // The lookup ignores letter case: "adoquery3" finds ADOQuery3.
    EXPECT_EQ(dm->FindComponent("adoquery3"), dm->ADOQuery3);
    delete dm;
}

TEST(DiaryDataModuleTest, TheProgramFolderKeepsItsBackslash) {
    ScopedRoot root;
    AnsiString folder = DiaryProgramFolder();
    ASSERT_FALSE(folder.IsEmpty());
    // AnsiString indexes from 1, so this is the last byte. The connection string appends
    // "DATA\\Diary.mdb" straight after the folder, so the folder must end in exactly one
    // backslash.
    EXPECT_EQ(folder[folder.Length()], '\\');
    EXPECT_EQ(folder.Pos("\\\\"), 0);
    // For a drive root, the path is the root itself, with no second backslash added.
    EXPECT_EQ(ExtractFilePath(A936("C:\\")), "C:\\");
    // 0x5C is also the second byte of some double-byte characters, which are no separators
    EXPECT_EQ(ExtractFilePath(AnsiString("C:\\\x95\x5C\\diary.exe")), "C:\\\x95\x5C\\");
    // A trailing double-byte pair whose second byte is 0x5C belongs to the file name, so the path
    // ends at the backslash before it.
    EXPECT_EQ(ExtractFilePath(AnsiString("C:\\dir\\\x95\x5C")), "C:\\dir\\");
}

class DiaryDataModuleDbTest : public DiaryDbTest {};

// DataModuleDestroy must close all six queries, and an edit left unposted must not reach the
// table.
TEST_F(DiaryDataModuleDbTest, DestroyClosesEveryQueryAndDropsAnUnpostedEdit) {
    AddEntry("kept", "2004-8-5");
    auto* dm = new TDM1(nullptr);
    TADOQuery* queries[] = {dm->ADOQuery0, dm->ADOQuery1, dm->ADOQuery2, dm->ADOQuery3, dm->ADOQuery4, dm->ADOQuery5};
    for (TADOQuery* q : queries) {
        q->ConnectionString = conn;
        q->SQL->Add("select * from Diary");
        q->Open();
    }
    // ADOQuery2 is put into edit on its only row, and its content is changed without a Post.
    dm->ADOQuery2->Edit();
    dm->ADOQuery2->FieldByName("Content")->AsString = "unposted";
    // The handler is called directly, with the module as its Sender.
    dm->DataModuleDestroy(dm);
    for (TADOQuery* q : queries) EXPECT_FALSE(q->Active);
    delete dm;
    // The row still reads "kept", so closing cancelled the pending edit rather than posting it.
    EXPECT_EQ(Count("select * from Diary where Content='kept'"), 1);
}

TEST_F(DiaryDataModuleDbTest, ConnectionStringsForProgramFoldersOfEveryShape) {
    struct Case {
        const char* folder;
        // This field says whether the plain join of folder and password equals what
        // DiaryConnectionString builds. It is true only when the folder needs no quoting.
        bool asThePartJoinsIt;
    } cases[] = {
        {"D:\\", true},                       // a drive root: no doubled backslash
        {"C:\\My Programs\\My Diary\\", true},  // blanks
        {A936("C:\\程序\\我的日记 本\\"), true},  // Chinese characters
        {"C:\\odd;folder\\", false},          // ";" needs quoting
        {"C:\\Tom's diary;2\\", false},        // a quote and a ";"
    };
    // Drive D is mapped to a host folder so the drive-root case has a real place for its database.
    vfs::set_drive('D', vfs::DriveType::Fixed, root.path() + "/d");
    std::filesystem::create_directories(root.path() + "/d");
    for (const auto& c : cases) {
        // The semicolon and quotes in this password mean the quoted string the maker returns can
        // never equal the plain join.
        AnsiString key = "p;w'd\"";  // a database password that needs quoting too
        AnsiString cs = MakeDatabase(c.folder, key);
        AnsiString plain = AnsiString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + c.folder +
                           "DATA\\Diary.mdb;Jet OLEDB:Database Password=" + key + ";Persist Security Info=False";
        AnsiString plainKey = AnsiString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + c.folder +
                              "DATA\\Diary.mdb;Jet OLEDB:Database Password=pw;Persist Security Info=False";
        // The password "pw" needs no quoting, so only the folder decides whether the two strings
        // match.
        EXPECT_EQ(DiaryConnectionString(c.folder, "pw") == plainKey, c.asThePartJoinsIt) << c.folder;
        EXPECT_NE(cs, plain);
        // Parsing the quoted string gives back the unquoted path, for example
        // C:\odd;folder\DATA\Diary.mdb.
        EXPECT_EQ(ReadConnectionSettings(cs).DataSource, AnsiString(c.folder) + "DATA\\Diary.mdb");
        // Opening a query on the quoted string and finding the "Diary" account shows the string
        // reaches the database the maker wrote.
        auto q = Query("select * from Admin where UserName=:UserName", cs);
        q->Parameters->ParamByName("UserName")->Value = "Diary";
        q->Open();
        EXPECT_EQ(q->RecordCount, 1) << c.folder;
    }
    EXPECT_EQ(RawBytes("D:\\").empty(), false);
}

TEST_F(DiaryDataModuleDbTest, TheLogInsTwoStepsAndTwoOutcomes) {
    AddDiaryAccount(HostFile(folder), kTestKey, "Second", "other", kTestOps, kTestMem);
    // The lambda follows the log-in's two steps: first a parameterised lookup of the name, then a
    // hash check on the row found. An empty result ends the check before any password is compared.
    auto login = [&](const AnsiString& user, const AnsiString& password) -> std::string {
        auto q = Query("select * from Admin where UserName=:UserName");
        q->Parameters->ParamByName("UserName")->Value = user;
        q->Open();
        if (q->RecordCount == 0) return "no such user";
        return LoginPasswordMatches(q.get(), password) ? "logged in" : "wrong password";
    };
    EXPECT_EQ(login("Diary", "secret"), "logged in");
    // The database compares user names without regard to letter case, so "diary" finds the "Diary"
    // row.
    EXPECT_EQ(login("diary", "secret"), "logged in") << "user names compare without regard to case";
    EXPECT_EQ(login("Diary", "Secret"), "wrong password") << "passwords do";
    EXPECT_EQ(login("Diary", ""), "wrong password");
    EXPECT_EQ(login("Diary", "other"), "wrong password") << "another account's password";
    EXPECT_EQ(login("Second", "other"), "logged in");
    EXPECT_EQ(login("Nobody", "secret"), "no such user");
    EXPECT_EQ(login("", ""), "no such user");
    // The whole text is a parameter value, so it matches no name instead of changing the where
    // clause.
    EXPECT_EQ(login("Diary' or '1'='1", "x"), "no such user") << "the user name is a parameter, never SQL";
    // The overload that takes the stored value as text does not accept a stored value that is the
    // clear password itself.
    EXPECT_FALSE(LoginPasswordMatches(AnsiString("secret"), "secret")) << "a clear-text value never matches";
}

TEST_F(DiaryDataModuleDbTest, ThePasswordChangeWritesANewHashForThatAccountOnly) {
    AddDiaryAccount(HostFile(folder), kTestKey, "Second", "other", kTestOps, kTestMem);
    auto admin = [&](const AnsiString& user) {
        auto q = Query("select * from Admin where UserName=:UserName");
        q->Parameters->ParamByName("UserName")->Value = user;
        q->Open();
        return q;
    };
    // The second account's hash is kept to show that a change to "Diary" leaves it untouched.
    std::string secondHash = admin("Second")->FieldByName("PassWord")->AsString().str();
    auto q3 = admin("Diary");
    std::string oldHash = q3->FieldByName("PassWord")->AsString().str();
    // The new hash is written to the row that q3 is on.
    ASSERT_TRUE(StoreLoginPassword(q3.get(), A936("新密码"), kTestOps, kTestMem));
    std::string newHash = admin("Diary")->FieldByName("PassWord")->AsString().str();
    EXPECT_NE(newHash, oldHash);
    // The stored text holds none of the new password's bytes.
    EXPECT_EQ(newHash.find(std::string(A936("新密码"))), std::string::npos);
    EXPECT_TRUE(LoginPasswordMatches(admin("Diary").get(), A936("新密码")));
    EXPECT_FALSE(LoginPasswordMatches(admin("Diary").get(), "secret"));
    EXPECT_EQ(admin("Second")->FieldByName("PassWord")->AsString(), secondHash);
    // the same password twice gives two different hashes (salted), and an empty one works
    ASSERT_TRUE(StoreLoginPassword(admin("Diary").get(), A936("新密码"), kTestOps, kTestMem));
    EXPECT_NE(admin("Diary")->FieldByName("PassWord")->AsString().str(), newHash);
    ASSERT_TRUE(StoreLoginPassword(admin("Diary").get(), "", kTestOps, kTestMem));
    EXPECT_TRUE(LoginPasswordMatches(admin("Diary").get(), ""));
    // an account that is gone: nothing is written, no new row appears
    EXPECT_FALSE(StoreLoginPassword(admin("Removed").get(), "x", kTestOps, kTestMem));
    EXPECT_EQ(Count("select * from Admin"), 2);
}

TEST_F(DiaryDataModuleDbTest, TheNewEntryInsertStoresTextDateAndTime) {
    AddEntry(A936("  \r\n"), "2004-8-5", "9:05:07");  // blanks and line breaks only are an entry too
    AddEntry("same", "2004-8-5", "9:05:07");
    // Identical text, date and time make a separate row each time, so three rows result.
    AddEntry("same", "2004-8-5", "9:05:07");
    auto q = Query("select * from Diary");
    q->Open();
    ASSERT_EQ(q->RecordCount, 3);
    // The open query is on its first row, the one added first here.
    EXPECT_EQ(q->FieldByName("Content")->AsString(), AnsiString(A936("  \r\n")));
    // The date is passed as "2004-8-5" and read back zero-padded.
    EXPECT_EQ(q->FieldByName("Write_Date")->AsString(), "2004-08-05") << "stored as YYYY-MM-DD text";
    // The time keeps its single-digit hour as given.
    EXPECT_EQ(q->FieldByName("Write_Time")->AsString(), "9:05:07") << "the time field's text as it stood";
}

TEST_F(DiaryDataModuleDbTest, DaySearchAndRangeSearch) {
    AddEntry("a", "2004-8-5");
    AddEntry("b", "2004-8-31");
    AddEntry("c", "2004-9-1");
    AddEntry("d", "2004-10-2");
    AddEntry("e", "2005-1-1");
    auto day = [&](const char* text) {
        auto q = Query("select * from Diary where Write_Date=:Date");
        // The parameter is a date value, not text, so "2004-8-5" and "2004-08-05" select the same
        // day.
        q->Parameters->ParamByName("Date")->Value = StrToDate(text);
        q->Open();
        return q->RecordCount();
    };
    EXPECT_EQ(day("2004-8-5"), 1);
    EXPECT_EQ(day("2004-08-05"), 1) << "the selectors' texts as they stand";
    EXPECT_EQ(day("2004-8-6"), 0);
    auto range = [&](const char* from, const char* to) {
        auto q = Query("select * from Diary where Write_Date>=:Date1 and Write_Date<=:Date2");
        q->Parameters->ParamByName("Date1")->Value = StrToDate(from);
        q->Parameters->ParamByName("Date2")->Value = StrToDate(to);
        q->Open();
        return q->RecordCount();
    };
    // Included are 8-5, 8-31 and 9-1, which makes three.
    EXPECT_EQ(range("2004-8-5", "2004-9-1"), 3) << "both ends included";
    // Included are 8-31 and 9-1. Compared as unpadded text, "2004-10-1" would sort before
    // "2004-8-6"; with padded storage, "2004-09-01" sorts before "2004-10-01".
    EXPECT_EQ(range("2004-8-6", "2004-10-1"), 2) << "a month of one digit sorts right against two";
    // Included are 2004-10-2 and 2005-1-1.
    EXPECT_EQ(range("2004-9-2", "2010-12-31"), 2);
    EXPECT_EQ(range("2004-9-1", "2004-8-5"), 0) << "a start after the end finds nothing";
}

TEST_F(DiaryDataModuleDbTest, KeywordSearchMatchesWholeCharacters) {
    AddEntry(A936("我们学习中文"), "2004-8-5");  // its CP936 bytes hold those of "形" across two characters
    AddEntry(A936("形状和颜色"), "2004-8-6");
    AddEntry("100% sure", "2004-8-7");
    AddEntry("1000 sure", "2004-8-8");
    AddEntry("Under_score", "2004-8-9");
    auto keyword = [&](const AnsiString& k) {
        auto q = Query("Select * From Diary Where Content Like :Content");
        // The keyword is wrapped in % on both sides, and its own % and _ are not escaped, so they
        // act as wildcards.
        q->Parameters->ParamByName("Content")->Value = AnsiString("%") + k + "%";
        q->Open();
        std::vector<std::string> found;
        for (q->First(); !q->Eof; q->Next()) found.push_back(q->FieldByName("Content")->AsString().str());
        return found;
    };
    // Matching goes by whole characters, so the first entry is not found even though its bytes
    // contain the keyword's bytes.
    EXPECT_EQ(keyword(A936("形")), std::vector<std::string>{A936("形状和颜色")});
    EXPECT_EQ(keyword(A936("中文")), std::vector<std::string>{A936("我们学习中文")});
    EXPECT_EQ(keyword(A936("颜")).size(), 1u);
    EXPECT_EQ(keyword("SURE").size(), 2u) << "ASCII letters match in any case";
    // The pattern "%0%%" is a 0 followed by anything, which matches both "100% sure" and "1000
    // sure".
    EXPECT_EQ(keyword("0%").size(), 2u) << "% stays a wildcard";
    // In the pattern "%r_s%", the _ stands for any one character, which matches only
    // "Under_score".
    EXPECT_EQ(keyword("r_s").size(), 1u) << "_ stays a wildcard";
    EXPECT_TRUE(keyword(A936("日记")).empty());
}

// ---- the database password setting ----

class DiaryPasswordSettingTest : public ::testing::Test {
protected:
    // Each process gets its own folder. The three settings are saved and cleared, and then
    // XDG_CONFIG_HOME points at the folder, so the default key file is dir/diary/db-password.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("dbpw-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        for (const char* v : {"DIARY_DB_PASSWORD", "DIARY_DB_PASSWORD_FILE", "XDG_CONFIG_HOME"}) {
            if (const char* old = std::getenv(v)) saved.emplace_back(v, old);
            unsetenv(v);
        }
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    // All three settings are unset first, so one a test set is removed even if it had no earlier
    // value.
    void TearDown() override {
        for (const char* v : {"DIARY_DB_PASSWORD", "DIARY_DB_PASSWORD_FILE", "XDG_CONFIG_HOME"}) unsetenv(v);
        for (auto& [k, v] : saved) setenv(k.c_str(), v.c_str(), 1);
        std::filesystem::remove_all(dir);
    }
    std::string Write(const std::string& name, const std::string& text, mode_t mode) {
        std::string p = (dir / name).string();
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream(p) << text;
        // The mode is set after writing, so the file has exactly the mode asked for rather than
        // whatever the umask left.
        chmod(p.c_str(), mode);
        return p;
    }
    std::filesystem::path dir;
    std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(DiaryPasswordSettingTest, TheEnvironmentThenAnOwnerOnlyFileOverrideTheBuildDefault) {
    EXPECT_EQ(DiaryDatabasePassword(), DIARY_DB_PASSWORD_DEFAULT);
    EXPECT_EQ(ReadDiaryKeySetting().source, DiaryKeySource::BuildDefault);
    // Only the first line is used, with its CR LF dropped, which gives "from-file".
    Write("diary/db-password", "from-file\r\nsecond line\n", 0600);
    EXPECT_EQ(DiaryDatabasePassword(), "from-file");
    // The file named by DIARY_DB_PASSWORD_FILE takes the place of the default location, and mode
    // 0400 counts as owner-only.
    std::string named = Write("elsewhere.key", "named-file", 0400);
    setenv("DIARY_DB_PASSWORD_FILE", named.c_str(), 1);
    DiaryKeySetting k = ReadDiaryKeySetting();
    EXPECT_EQ(k.password, "named-file");
    EXPECT_EQ(k.source, DiaryKeySource::File);
    EXPECT_EQ(k.file, named);
    // The environment value beats both files.
    setenv("DIARY_DB_PASSWORD", "from-env", 1);
    EXPECT_EQ(DiaryDatabasePassword(), "from-env");
    EXPECT_EQ(ReadDiaryKeySetting().source, DiaryKeySource::Environment);
}

TEST_F(DiaryPasswordSettingTest, AnUnusableKeyFileIsAnErrorNamingTheFileAndTheCheck) {
    const std::string file = (dir / "diary/db-password").string();
    auto reset = [&] {
        // remove_all clears whatever the last case left at the path: a file, a link, a folder or a
        // FIFO.
        std::filesystem::remove_all(file);
        std::filesystem::create_directories(dir / "diary");
    };
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* check;
    } cases[] = {
        {"mode 0644", [&] { Write("diary/db-password", "exposed", 0644); }, "others may read or change it (mode 0644;"},
        {"mode 0640", [&] { Write("diary/db-password", "exposed", 0640); }, "others may read or change it (mode 0640;"},
        {"mode 0604", [&] { Write("diary/db-password", "exposed", 0604); }, "others may read or change it (mode 0604;"},
        {"mode 0620", [&] { Write("diary/db-password", "exposed", 0620); }, "others may read or change it (mode 0620;"},
        {"empty first line", [&] { Write("diary/db-password", "\nsecond line", 0600); }, "its first line is empty"},
        {"empty file", [&] { Write("diary/db-password", "", 0600); }, "its first line is empty"},
        {"symbolic link",
         [&] {
             std::string target = Write("real.key", "via-link", 0600);
             // The link points at an acceptable 0600 file and is still refused.
             std::filesystem::create_symlink(target, file);
         },
         "it is a symbolic link"},
        {"folder", [&] { std::filesystem::create_directories(file); }, "it is not a regular file"},
        {"FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, "it is not a regular file"},
        {"someone else's",
         [&] {
             Write("diary/db-password", "theirs", 0600);
             // The file is given to another user id, which requires running as root.
             ASSERT_EQ(chown(file.c_str(), geteuid() + 1, static_cast<gid_t>(-1)), 0) << "the tests run as root";
         },
         "it belongs to another user"},
    };
    for (const auto& c : cases) {
        reset();
        c.make();
        std::string msg = DbError([] { DiaryDatabasePassword(); });
        // An rfind at position 0 that returns 0 means the message begins with this prefix.
        EXPECT_EQ(msg.rfind("The database password file '" + file + "' cannot be used: " + c.check, 0), 0u) << c.what << ": " << msg;
        // No case's message may show the file's contents or the build default.
        for (const char* secret : {"exposed", "via-link", "theirs", DIARY_DB_PASSWORD_DEFAULT})
            EXPECT_EQ(msg.find(secret), std::string::npos) << c.what;
    }
    // the same for a file the setting names, and the environment still comes first
    reset();
    std::string named = Write("named.key", "named", 0644);
    setenv("DIARY_DB_PASSWORD_FILE", named.c_str(), 1);
    // A named file with mode 0644 is refused just as the default one is.
    EXPECT_EQ(DbError([] { DiaryDatabasePassword(); }).rfind("The database password file '" + named + "' cannot be used: others may", 0), 0u);
    setenv("DIARY_DB_PASSWORD", "from-env", 1);
    EXPECT_EQ(DiaryDatabasePassword(), "from-env");
    // only a file that is not there at all leaves the build default
    unsetenv("DIARY_DB_PASSWORD");
    std::filesystem::remove(named);
    // A file that is missing, unlike one that is unusable, falls back to the build default.
    EXPECT_EQ(ReadDiaryKeySetting().source, DiaryKeySource::BuildDefault);
    EXPECT_EQ(DiaryDatabasePassword(), DIARY_DB_PASSWORD_DEFAULT);
}

TEST_F(DiaryPasswordSettingTest, TheDataModuleReportsAnUnusableKeyFileAsADatabaseError) {
    ScopedRoot root;
    Write("diary/db-password", "exposed", 0644);
    // Building the module reads the setting, so a key file with mode 0644 makes the constructor
    // fail with the database error.
    std::string msg = DbError([] { TDM1 dm(nullptr); });
    EXPECT_EQ(msg.rfind("The database password file '" + (dir / "diary/db-password").string() + "' cannot be used", 0), 0u) << msg;
    // Once the mode is 0600, the same file is accepted and its first line becomes the database
    // password.
    chmod((dir / "diary/db-password").c_str(), 0600);
    TDM1 dm(nullptr);
    EXPECT_EQ(ReadConnectionSettings(dm.ADOQuery0->ConnectionString).DatabasePassword, "exposed");
}
