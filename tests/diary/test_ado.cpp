// The query component over real database files: connection strings, parameters, errors, the file.
#include <sys/stat.h>

#include <filesystem>

#include "diary_fixture.h"
#include "sqlite3.h"

TEST(AdoConnectionStringTest, ValuesSurviveQuotingAndParsing) {
    const char* values[] = {"C:\\Program Files\\Diary\\DATA\\Diary.mdb", "C:\\a;b\\DATA\\Diary.mdb", "C:\\it's\\x", "C:\\say \"hi\"\\x",
                            "both ' and \" ;", " padded ", "\x01secret", "x\x1f", "", A936("C:\\日记 本\\DATA\\Diary.mdb")};
    for (const char* v : values) {
        AnsiString text = AnsiString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + QuoteConnectionValue(v) +
                          ";Jet OLEDB:Database Password=" + QuoteConnectionValue(v) + ";Persist Security Info=False";
        TConnectionSettings cs = ReadConnectionSettings(text);
        EXPECT_EQ(cs.DataSource, v) << text.c_str();
        EXPECT_EQ(cs.DatabasePassword, v) << text.c_str();
        EXPECT_EQ(cs.Provider, "Microsoft.Jet.OLEDB.4.0");
    }
    EXPECT_EQ(QuoteConnectionValue("C:\\Program Files\\Diary\\DATA\\Diary.mdb"), "C:\\Program Files\\Diary\\DATA\\Diary.mdb");
    auto pairs = ParseConnectionString(" provider = X ; ;data source=  C:\\d.mdb  ;junk;JET OLEDB:DATABASE PASSWORD='a;b'");
    ASSERT_EQ(pairs.size(), 3u);
    TConnectionSettings cs = ReadConnectionSettings(" provider = X ; ;data source=  C:\\d.mdb  ;JET OLEDB:DATABASE PASSWORD='a;b'");
    EXPECT_EQ(cs.Provider, "X");
    EXPECT_EQ(cs.DataSource, "C:\\d.mdb");
    EXPECT_EQ(cs.DatabasePassword, "a;b");
    EXPECT_THROW(ParseConnectionString("Data Source=\"C:\\open"), EDatabaseError);
}

// Each case pairs an SQL text with the parameter names expected from it and with the text once
// every name is replaced by a numbered "?n" placeholder.
TEST(AdoParametersTest, NamesAreReadFromTheSqlTextOnly) {
    struct Case {
        const char* sql;
        std::vector<std::string> names;
        const char* bound;
    } cases[] = {
        {"select * from Admin where UserName=:UserName and PassWord=:PassWord", {"UserName", "PassWord"},
         "select * from Admin where UserName=?1 and PassWord=?2"},
        {"Insert Into Diary(Content,Write_Date,Write_Time)Values(:Content,:Date,:Time)", {"Content", "Date", "Time"},
         "Insert Into Diary(Content,Write_Date,Write_Time)Values(?1,?2,?3)"},
        {"select * from Diary where Write_Date>=:Date1 and Write_Date<=:Date2", {"Date1", "Date2"},
         "select * from Diary where Write_Date>=?1 and Write_Date<=?2"},
        {"select ':no', \":no\", [:no] -- :no\n, :yes /* :no */ from t where a=:YES", {"yes"},
         "select ':no', \":no\", [:no] -- :no\n, ?1 /* :no */ from t where a=?1"},
        {"select 'it''s :no' from t where x::int = :_a1", {"_a1"}, "select 'it''s :no' from t where x::int = ?1"},
        {"select 1 where :1 = ':'", {}, "select 1 where :1 = ':'"},
        // the second bytes of these characters are "[" and "`": no quoted name starts there
        {A936("select Content as 擺, Write_Time as 嘸 from Diary where Write_Date=:Date"), {"Date"},
         A936("select Content as 擺, Write_Time as 嘸 from Diary where Write_Date=?1")},
    };
    // Names inside single or double quotes, brackets, line comments and block comments are
    // skipped. ":yes" and ":YES" count as one parameter that keeps the first spelling, and both
    // become ?1. "::" is a cast, not a name, and ":1" names nothing because it starts with a
    // digit.
    for (const auto& c : cases) {
        TParameters p;
        p.ParseSQL(c.sql);
        std::vector<std::string> names;
        for (int i = 0; i < p.Count(); ++i) names.push_back(p.Items(i)->Name.str());
        EXPECT_EQ(names, c.names) << c.sql;
        EXPECT_EQ(p.BoundSQL(), c.bound);
    }
    // ParamByName matches regardless of case and throws EDatabaseError for a name the SQL text
    // does not hold.
    TParameters p;
    p.ParseSQL("select :UserName");
    EXPECT_EQ(p.ParamByName("username"), p.Items(0));
    EXPECT_THROW(p.ParamByName("PassWord"), EDatabaseError);
}

// Clearing the SQL closes the open query and drops the value bound to UserName, so reopening with
// the same text fails until the value is set again.
TEST_F(DiaryDbTest, ChangingTheSqlClosesTheQueryAndForgetsOldParameterValues) {
    auto q = Query("select * from Admin where UserName=:UserName");
    q->Parameters->ParamByName("UserName")->Value = "Diary";
    q->Open();
    EXPECT_TRUE(q->Active);
    q->SQL->Clear();
    EXPECT_FALSE(q->Active);
    q->SQL->Add("select * from Admin where UserName=:UserName");
    EXPECT_EQ(DbError([&] { q->Open(); }), "No value given for the parameter 'UserName'");
    EXPECT_FALSE(q->Active);
}

TEST_F(DiaryDbTest, AMissingFileIsReportedWithItsPathAndNeverCreated) {
    AnsiString other = "C:\\Elsewhere\\";
    auto q = Query("select * from Admin", DiaryConnectionString(other, kTestKey));
    EXPECT_EQ(DbError([&] { q->Open(); }), "Could not find the database file 'C:\\Elsewhere\\DATA\\Diary.mdb'");
    EXPECT_EQ(DbError([&] { q->ExecSQL(); }), "Could not find the database file 'C:\\Elsewhere\\DATA\\Diary.mdb'");
    struct stat st {};
    EXPECT_NE(stat(HostFile(other).c_str(), &st), 0);
    EXPECT_FALSE(q->Active);
}

// Renaming the file away shows that rows already fetched stay readable but each Open reconnects.
// Assigning a new connection string closes the query, and a wrong key then fails with the password
// message.
TEST_F(DiaryDbTest, EveryOpenConnectsAfreshFromTheConnectionString) {
    auto q = Query("select * from Admin");
    q->Open();
    EXPECT_EQ(q->RecordCount, 1);
    std::filesystem::rename(HostFile(folder), HostFile(folder) + ".away");
    EXPECT_EQ(q->RecordCount, 1) << "an open result stays as it was fetched";
    q->Close();
    EXPECT_EQ(DbError([&] { q->Open(); }).rfind("Could not find the database file", 0), 0u);
    std::filesystem::rename(HostFile(folder) + ".away", HostFile(folder));
    q->Open();
    EXPECT_EQ(q->RecordCount, 1);
    q->ConnectionString = DiaryConnectionString(folder, "changed");
    EXPECT_FALSE(q->Active) << "a new connection string closes the query";
    EXPECT_EQ(DbError([&] { q->Open(); }).rfind("Not a valid database password", 0), 0u);
}

// The message names the file path but shows neither the wrong key tried nor the right one.
TEST_F(DiaryDbTest, AWrongDatabasePasswordFailsAtOpenWithItsOwnMessage) {
    auto q = Query("select * from Admin", DiaryConnectionString(folder, "not-the-key"));
    std::string msg = DbError([&] { q->Open(); });
    EXPECT_EQ(msg.rfind("Not a valid database password for the database file 'C:\\Program Files\\Diary\\DATA\\Diary.mdb'", 0), 0u) << msg;
    EXPECT_EQ(msg.find("not-the-key"), std::string::npos) << "the password is never shown";
    EXPECT_EQ(msg.find(kTestKey), std::string::npos);
}

// Each bad SQL text fails at Open with its own message and leaves the query closed. The count that
// follows shows the insert refused by Open wrote no row.
TEST_F(DiaryDbTest, SqlErrorsNameWhatIsWrong) {
    struct Case {
        const char* sql;
        const char* message;
    } cases[] = {
        {"select * from Diaries", "The database has no table 'Diaries'"},
        {"select * from Diary where Mood=1", "No column 'Mood' in the tables the query names"},
        {"selec * from Diary", "SQL error while preparing the query: near \"selec\": syntax error"},
        {"Insert Into Diary(Content)Values('x')", "The SQL text returns no result set (run it with ExecSQL)"},
        {"select * from Diary; delete from Diary", "The SQL text holds more than one statement"},
    };
    for (const auto& c : cases) {
        auto q = Query(c.sql);
        EXPECT_EQ(DbError([&] { q->Open(); }), c.message) << c.sql;
        EXPECT_FALSE(q->Active);
    }
    EXPECT_EQ(Count("select * from Diary"), 0) << "the refused insert wrote nothing";
    // Only semicolons, comments and whitespace follow each of these statements, so each is
    // accepted as a single statement.
    for (const char* sql : {"select * from Diary;", "select * from Diary; -- every entry", "select * from Diary /* all */ ;\r\n"}) {
        auto one = Query(sql);
        EXPECT_NO_THROW(one->Open()) << sql << ": blanks, \";\" and comments after the statement are no second one";
    }
    // A row whose name differs only in case from an existing one is refused, and only the start of
    // the message is compared.
    auto q = Query("Insert Into Admin(UserName,PassWord)Values('diary','x')");
    EXPECT_EQ(DbError([&] { q->ExecSQL(); }).rfind("The row was refused by the database", 0), 0u) << "user names are unique, any case";
}

// A second connection, opened straight through SQLite with the same key, holds an exclusive
// transaction. While it lasts, Open fails with the locked message; after ROLLBACK and close, the
// same query opens normally.
TEST_F(DiaryDbTest, ASecondProgramsWriteLockIsACleanError) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(HostFile(folder).c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_key(other, kTestKey, static_cast<int>(strlen(kTestKey)));
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto q = Query("select * from Admin");
    EXPECT_EQ(DbError([&] { q->Open(); }), "The database file 'C:\\Program Files\\Diary\\DATA\\Diary.mdb' is locked by another program");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    q->Open();
    EXPECT_EQ(q->RecordCount, 1);
}

// The browse result stays open while another query inserts a row. Editing and posting through that
// result then still succeeds, and the count confirms the edited content reached the file.
TEST_F(DiaryDbTest, AnOpenResultHoldsNoLock) {
    AddEntry("one", "2004-8-5");
    auto browse = Query("select * from Diary");
    browse->Open();
    AddEntry("two", "2004-8-5");  // another query writes while the result is shown
    browse->Edit();
    browse->FieldByName("Content")->AsString = "one, edited";
    browse->Post();
    EXPECT_EQ(Count("select * from Diary where Content='one, edited'"), 1);
}

// The password hash is read through the query first. The raw file bytes are then searched for
// entry text, format and schema markers, table and column names, the hash scheme name, the plain
// password and a slice of the hash, and none may appear.
TEST_F(DiaryDbTest, TheFileShowsNeitherContentsNorPasswordsWithoutTheKey) {
    AddEntry("Meeting Alice at the harbour", "2004-8-5");
    AddEntry(A936("今天天气很好"), "2004-8-6");
    auto q = Query("select * from Admin");
    q->Open();
    std::string hash = q->FieldByName("PassWord")->AsString().str();
    q->Close();
    ASSERT_EQ(hash.rfind("$argon2id$", 0), 0u) << "the password is stored as a salted hash";
    std::string raw = RawBytes(folder);
    // A file this small would make the searches below pass without proving anything.
    ASSERT_GT(raw.size(), 1000u);
    for (const std::string& needle : {std::string("Meeting Alice"), cp936_to_utf8(A936("今天天气")), std::string("SQLite format"),
                                      std::string("CREATE TABLE"), std::string("Write_Date"), std::string("Diary"), std::string("argon2"),
                                      std::string("secret"), hash.substr(30, 16)})
        EXPECT_EQ(raw.find(needle), std::string::npos) << needle;
}

// Before Open, the text reads back as it was set. After Open it reads back without the password
// pair, yet the query still reconnects with the password it kept.
TEST_F(DiaryDbTest, AnOpenedQueryGivesItsConnectionStringBackWithoutThePassword) {
    auto q = Query("select * from Admin");
    EXPECT_EQ(q->ConnectionString(), conn) << "until it connects, the text stays as it was set";
    q->Open();
    const AnsiString readBack = q->ConnectionString;
    EXPECT_EQ(readBack, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Program Files\\Diary\\DATA\\Diary.mdb;Persist Security Info=False");
    EXPECT_EQ(readBack.Pos(kTestKey), 0);
    // the query keeps the password to itself: it reconnects, runs statements, and takes its own text back
    q->Close();
    q->Open();
    EXPECT_EQ(q->RecordCount, 1);
    // Assigning the text the query gave back, which is equal to the current one, leaves the query
    // open.
    q->ConnectionString = readBack;
    EXPECT_TRUE(q->Active) << "the same text changes nothing";
    q->Close();
    q->Open();
    EXPECT_EQ(q->RecordCount, 1);
    // A separate insert query also gives back the stripped text and can still run statements after
    // doing so.
    auto insert = Query("Insert Into Diary(Content)Values('x')");
    EXPECT_EQ(insert->ExecSQL(), 1);
    EXPECT_EQ(insert->ConnectionString(), readBack);
    EXPECT_EQ(insert->ExecSQL(), 1);
    // a failed connection keeps the text as it was given
    AnsiString wrong = DiaryConnectionString(folder, "wrong-key");
    // After a failed Open, the wrong-key text is kept exactly as given rather than stripped.
    q->ConnectionString = wrong;
    EXPECT_NE(DbError([&] { q->Open(); }), "");
    EXPECT_EQ(q->ConnectionString(), wrong);
    // a text of its own without a password drops the one kept from before
    q->ConnectionString = ConnectionStringWithout(conn, kDatabasePasswordKey) + ";Mode=Read";
    std::string noKey = DbError([&] { q->Open(); });
    EXPECT_EQ(noKey.rfind("Not a valid database password", 0), 0u) << noKey;
    // with Persist Security Info on, the password stays in the text
    for (const char* persist : {"True", "true", "Yes"}) {
        AnsiString kept = ConnectionStringWithout(conn, "Persist Security Info") + ";Persist Security Info=" + persist;
        auto p = Query("select * from Admin", kept);
        p->Open();
        EXPECT_EQ(p->ConnectionString(), kept) << persist;
    }
    // ConnectionStringWithout removes every password pair whatever its case, drops blanks around
    // keys and values, and rewrites the remaining quoted value. The doubled single quote becomes
    // one, and the value is put in double quotes since it still holds a semicolon.
    EXPECT_EQ(ConnectionStringWithout(" a = 1 ; Jet OLEDB:DATABASE Password = 'x;y' ;b='it''s;' ;jet oledb:database password=z", kDatabasePasswordKey),
              "a=1;b=\"it's;\"");
}

// The insert helper checks that every date value, whether a plain TDateTime or one wrapped in a
// Variant, binds with type ftDateTime.
TEST_F(DiaryDbTest, DateValuesBindAsTheStoredDateTextAndAreFoundAgain) {
    auto insert = [&](const Variant& date, const char* content) {
        auto q = Query("Insert Into Diary(Content,Write_Date,Write_Time)Values(:Content,:Date,:Time)");
        q->Parameters->ParamByName("Content")->Value = content;
        q->Parameters->ParamByName("Date")->Value = date;
        q->Parameters->ParamByName("Time")->Value = "10:00:00";
        EXPECT_EQ(q->Parameters->ParamByName("Date")->DataType, ftDateTime) << content;
        ASSERT_EQ(q->ExecSQL(), 1);
    };
    TDateTime day = StrToDate("2004-8-5");
    // withTime is the same day plus the fraction for 21:30:15, so its date part is still 5 August
    // 2004.
    TDateTime withTime(day.Val() + EncodeTime(21, 30, 15, 0).Val());
    insert(day, "date");
    insert(withTime, "date and time of day");
    insert(Variant(withTime), "a variant of date type");
    insert(StrToDate("2004-8-6"), "next day");
    // found binds each named value, opens the query and lists the rows as content, "@", then the
    // stored date.
    auto found = [&](const char* sql, std::initializer_list<std::pair<const char*, Variant>> params) {
        auto q = Query(sql);
        for (const auto& [name, value] : params) q->Parameters->ParamByName(name)->Value = value;
        q->Open();
        std::vector<std::string> rows;
        for (q->First(); !q->Eof; q->Next())
            rows.push_back(q->FieldByName("Content")->AsString().str() + "@" + q->FieldByName("Write_Date")->AsString().str());
        return rows;
    };
    // Dates are stored as zero-padded year-month-day text without a time, so all three rows for 5
    // August match both day and withTime.
    const std::vector<std::string> the5th = {"date@2004-08-05", "date and time of day@2004-08-05", "a variant of date type@2004-08-05"};
    EXPECT_EQ(found("select * from Diary where Write_Date=:Date", {{"Date", day}}), the5th);
    EXPECT_EQ(found("select * from Diary where Write_Date=:Date", {{"Date", withTime}}), the5th) << "the time of day is no part of a date";
    EXPECT_EQ(found("select * from Diary where Write_Date>=:Date1 and Write_Date<=:Date2", {{"Date1", withTime}, {"Date2", withTime}}), the5th);
    // The range from 6 August to 6 August plus 0.99 of a day finds only the next-day row.
    EXPECT_EQ(found("select * from Diary where Write_Date>=:Date1 and Write_Date<=:Date2",
                    {{"Date1", StrToDate("2004-8-6")}, {"Date2", TDateTime(StrToDate("2004-8-6").Val() + 0.99)}}),
              std::vector<std::string>{"next day@2004-08-06"});
    // the other types bind as what they are
    struct Case {
        Variant value;
        TFieldType type;
        const char* stored;
    } cases[] = {
        {Variant(AnsiString("2004-8-5")), ftString, "2004-8-5"},
        {Variant(38204LL), ftInteger, "38204"},
        {Variant(1.5), ftFloat, "1.5"},
        {Variant::Null(), ftUnknown, ""},
    };
    // Each non-date value is selected back as V. Strings, 64-bit integers and doubles keep their
    // types and come back as written, while Null has type ftUnknown and reads as empty.
    for (const auto& c : cases) {
        auto q = Query("select :V as V, typeof(:V) as T");
        q->Parameters->ParamByName("V")->Value = c.value;
        EXPECT_EQ(q->Parameters->ParamByName("V")->DataType, c.type) << c.stored;
        q->Open();
        EXPECT_EQ(q->FieldByName("V")->AsString(), c.stored);
    }
    // A parameter never given a value has type ftUnknown.
    TParameter unset("x");
    EXPECT_EQ(unset.DataType, ftUnknown);
}

// Each case's hex literal is cast to text in one select, one column per case.
TEST_F(DiaryDbTest, TextsReadBackInCodePage936WithUnconvertibleBytesAsQuestionMarks) {
    struct Case {
        const char* hex;  // the UTF-8 bytes in the database
        const char* what;
    } cases[] = {
        {"", "empty"},
        {"41424320", "ASCII"},
        {"E4BB8AE5A4A9E5A4A9E6B094", "Chinese"},
        {"C3A9E282AC", "a letter and the euro sign"},
        {"41F09F988042", "a character outside the code page"},
        {"E4B8AD80FF41", "bytes that are no UTF-8"},
        {"41E4B8", "a character cut short"},
        {"E4B841E4", "a character broken off"},
        {"C181E08080", "overlong forms"},
        {"EDA080EDBFBF", "surrogates"},
        {"F4908080F8888080807E", "beyond the last character"},
        {"80BFC2A0C2B7E28094E28095EFBFBDEFBC81", "continuation bytes alone, and signs"},
        {"E4B8ADE69687E4B8ADE69687E4B8ADE69687E4B8ADE69687E4B8ADE69687E4B8ADE69687E4B8ADE69687E4B8ADE69687F09F9880", "long"},
    };
    std::string sql = "select ";
    for (size_t i = 0; i < std::size(cases); ++i) sql += (i ? ", cast(x'" : "cast(x'") + std::string(cases[i].hex) + "' as text) as c" + std::to_string(i);
    auto q = Query(AnsiString(sql));
    q->Open();
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string bytes;
        // The hex is turned back into bytes two digits at a time, and each column must equal what
        // utf8_to_cp936 makes of those bytes.
        for (const char* h = cases[i].hex; *h; h += 2) bytes += static_cast<char>(std::stoi(std::string(h, 2), nullptr, 16));
        EXPECT_EQ(q->Fields(static_cast<int>(i))->AsString().str(), utf8_to_cp936(bytes)) << cases[i].what;
    }
    // Column 2 is the Chinese case and column 4 is the character outside the code page, expected
    // as A, four question marks and B.
    EXPECT_EQ(q->Fields(2)->AsString(), AnsiString(A936("今天天气")));
    EXPECT_EQ(q->Fields(4)->AsString(), "A????B");
}

// Builds every code point from 1 to 0xFFFF except surrogates into one UTF-8 string. Each is
// encoded as one, two or three bytes depending on its range.
TEST_F(DiaryDbTest, EveryCharacterReadsBackAsTheSystemConverterGivesIt) {
    std::string utf8;
    for (uint32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            // For example, 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // For example, 0x4E2D gives 0xE4, then 0x80|0x38 = 0xB8, then 0x80|0x2D = 0xAD.
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    std::string hex;
    // Each byte becomes two uppercase hex digits of the x'...' blob literal.
    for (unsigned char b : utf8) {
        char h[3];
        std::snprintf(h, sizeof h, "%02X", b);
        hex += h;
    }
    auto q = Query(AnsiString("select cast(x'" + hex + "' as text) as T"));
    q->Open();
    std::string got = q->FieldByName("T")->AsString().str(), want = utf8_to_cp936(utf8);
    // Comparing sizes first, and then only testing equality, keeps a failure from printing the
    // whole converted text.
    ASSERT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
}
