// The database maker tool, run as a program.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "diary_fixture.h"

namespace {

// Runs the tool with a line on its standard input; returns its exit status.
int RunTool(const std::string& args, const std::string& input) {
    std::string cmd = std::string("'") + DBMAKER_PATH + "' " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "w");
    if (!p) return -1;
    fputs(input.c_str(), p);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DbMakerToolTest : public RootTest {
protected:
    void SetUp() override {
        setenv("DIARY_DB_PASSWORD", kTestKey, 1);
    }
    void TearDown() override { unsetenv("DIARY_DB_PASSWORD"); }
    const std::string path = "'C:\\Program Files\\Diary\\DATA\\Diary.mdb'";
    AnsiString Conn() const { return DiaryConnectionString("C:\\Program Files\\Diary\\", kTestKey); }
    std::string login(const AnsiString& user, const AnsiString& password) {
        TADOQuery q(nullptr);
        q.ConnectionString = Conn();
        q.SQL->Add("select * from Admin where UserName=:UserName");
        q.Parameters->ParamByName("UserName")->Value = user;
        q.Open();
        if (q.RecordCount == 0) return "no such user";
        return LoginPasswordMatches(&q, password) ? "ok" : "wrong password";
    }
};

}  // namespace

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
    EXPECT_NE(RunTool("create " + fresh + " Diary", ""), 0) << "no password: no database either";
    EXPECT_NE(RunTool("create " + fresh + " 😀", "x\n"), 0) << "a name the diary cannot type: no database either";
    EXPECT_FALSE(std::filesystem::exists(root.host("C:\\Other\\DATA\\Diary.mdb")));
    EXPECT_THROW(CreateDiaryDatabase(root.host("C:\\Other\\DATA\\Diary.mdb"), ""), std::runtime_error) << "never unencrypted";
    EXPECT_FALSE(std::filesystem::exists(root.host("C:\\Other\\DATA\\Diary.mdb")));
    setenv("DIARY_DB_PASSWORD", "another-key", 1);
    EXPECT_NE(RunTool("adduser " + path + " Fourth", "x\n"), 0) << "the wrong database password is refused";
}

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
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(root.host("C:\\Program Files\\Diary\\DATA"))) ++files;
    EXPECT_EQ(files, 1);
}
