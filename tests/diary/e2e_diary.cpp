// diary.exe as a whole: log-in, new entries, the three searches, edits through the record buttons,
// the password change, the clock fields and the errors of a missing or wrongly keyed database, each
// run on the real program from a script.
#include "xvfb.h"
#include "e2e_fixture.h"

#include "gdi_surface.h"

namespace diary_e2e {
namespace {

// Each log-in failure with its own box, the fields keeping their text; Enter never logs in.
TEST_F(DiaryProgram, LogInFailuresHaveTheirOwnMessagesAndTheRightPasswordLogsIn) {
    const std::string script = std::string("wait LoginF\nexpect-text Edit1 Diary\n") +
                               // the only window shown at start
                               "wait-gone " + kMainCaption + "\nwait-gone 新建日记\nwait-gone 整理日记\n"
                               "wait-gone 更改密码\nwait-gone 关于...\n" +
                               // the password field has the focus at start
                               "type wrong\nexpect-text Edit2 wrong\n"
                               // Enter in either field does not log in
                               "key Enter\nwait-gone Error\nwait-gone " + kMainCaption + "\n" +
                               "click 确定\n" + Box("Error", "密码错误!") + "expect-text Edit2 wrong\n" +
                               // a user name nobody has
                               "click Edit1\nkey End\ntype 2\nexpect-text Edit1 Diary2\nclick 确定\n" +
                               Box("Error", "用户名不存在!") + "expect-text Edit1 Diary2\n"
                               "key End\nkey Backspace\nclick Edit2\nkey End\n" +
                               "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
                               "type " + kPassword + "\nkey Enter\nwait-gone " + kMainCaption + "\n" +
                               "click 确定\nwait " + kMainCaption + "\nwait-gone LoginF\n" + Exit();
    const Outcome r = RunDiary(script);
    EXPECT_EQ(r.status, 0) << r.output;
}

// "取消" on the log-in window ends the program; so does the main window's close box.
TEST_F(DiaryProgram, CancelOnTheLogInAndTheMainWindowsCloseBoxEndTheProgram) {
    Outcome r = RunDiary("wait LoginF\nclick 取消\ntimer 3000\nexit 3\n");
    EXPECT_EQ(r.status, 0) << r.output;
    r = RunDiary(LogIn() + "close " + kMainCaption + "\ntimer 3000\nexit 3\n");
    EXPECT_EQ(r.status, 0) << r.output;
}

// A new entry in Chinese, saved with the clock's date and time, then found by its day, by a date
// range and by a keyword; the entries of other days stay out of the first two.
TEST_F(DiaryProgram, ANewEntryIsSavedAndFoundByDayRangeAndKeyword) {
    AddEntry("七月的最后一天", "2004-7-31");
    AddEntry("同一天早上写的", "2004-8-5", "7:15:00");
    AddEntry("九月开学", "2004-9-1");
    const std::string text = "今天去公园散步，捡到一把钥匙。";
    const std::string script =
        LogIn() + "click 新建日记\nwait 新建日记\nexpect-text DateET 2004-8-5\nexpect-text TimeET 9:30:00\n" +
        // an empty entry is refused
        "click 保存\n" + Box("Error", "请输入日记内容!") + "type " + text + "\nclick 保存\n" + Box("diary", "保存成功!") +
        "expect-text Memo1 \nclick 关闭\nwait-gone 新建日记\n"
        // one day
        "click 整理日记\nwait 整理日记\nclick BitBtn5\n" + Box("diary", "请选择年份") +
        "type 2004\nclick BitBtn5\n" + Box("diary", "请选择月份") + "type 8\nclick BitBtn5\n" + Box("diary", "请选择号数") +
        "type 5\nclick BitBtn5\nexpect-text Edit1 2004-8-5\nexpect-text Label8 2\nexpect-text DBMemo1 同一天早上写的\n"
        "click 下一条\nexpect-text DBMemo1 " + text + "\n"
        // a day without entries
        "click 选择查询\nkey Tab\nkey Tab\nkey Tab\nkey End\nkey Backspace\ntype 9\nclick BitBtn5\n" + Box("diary", "没有这一天的日记记录") +
        "expect-text Label8 0\nexpect-text DBMemo1 \n"
        // a range, both ends included; each selector clicked and typed into as a person does
        "click 阶段查询\nclick ComboBox1\ntype 2004\nclick ComboBox2\ntype 7\nclick ComboBox3\ntype 31\n"
        "click ComboBox4\ntype 2004\nclick ComboBox5\ntype 8\nclick ComboBox6\ntype 5\nclick BitBtn1\n"
        "expect-text Edit2 2004-7-31\nexpect-text Edit3 2004-8-5\nexpect-text Label17 3\n"
        "expect-text DBMemo2 七月的最后一天\nclick 末一条\nexpect-text DBMemo2 " + text + "\n"
        // the same range the wrong way round finds nothing
        "click ComboBox2\nkey Home\nkey Shift+End\ntype 8\nclick ComboBox3\nkey Home\nkey Shift+End\ntype 5\n"
        "click ComboBox5\nkey Home\nkey Shift+End\ntype 7\nclick ComboBox6\nkey Home\nkey Shift+End\ntype 31\n"
        "click BitBtn1\n" + Box("diary", "没有这一期间的日记记录") + "expect-text Edit2 2004-8-5\nexpect-text Edit3 2004-7-31\n"
        "expect-text Label17 0\nexpect-text DBMemo2 \n"
        // a keyword
        "click 模糊查询\nclick Edit4\ntype 钥匙\nclick BitBtn11\nexpect-text Label25 1\nexpect-text DBMemo3 " + text +
        "\nexpect-text Edit4 \n"
        // the page-1 result is untouched by the other pages
        "click 选择查询\nexpect-text Label8 0\n"
        "click SpeedButton5\nwait-gone 整理日记\n" + Exit();
    const Outcome r = RunDiary(script, "WIN_NOW='2004-08-05 09:30:00'");
    EXPECT_EQ(r.status, 0) << r.output;
    const std::vector<Entry> entries = Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[3], (Entry{text, "2004-08-05", "9:30:00"}));
}

// Edit and post, cancel, delete, and a pending edit posted by a move, all through the record buttons;
// an edit not posted is dropped by a new search and by the end of the program.
TEST_F(DiaryProgram, EditsPostCancelAndDeleteThroughTheRecordButtons) {
    AddEntry("第一篇", "2004-8-6");
    AddEntry("第二篇", "2004-8-6");
    AddEntry("第三篇", "2004-8-6");
    const std::string script =
        LogIn() + "click 整理日记\nwait 整理日记\nclick 选择查询\nkey Tab\ntype 2004\nkey Tab\ntype 8\n"
                  "key Tab\ntype 6\nclick BitBtn5\nexpect-text Label8 3\nexpect-text DBMemo1 第一篇\n"
                  // edit and post
                  "click DBMemo1\nkey Ctrl+End\ntype （改）\nclick 保存修改\nexpect-text DBMemo1 第一篇（改）\n"
                  // cancel
                  "click 下一条\nexpect-text DBMemo1 第二篇\nclick DBMemo1\nkey Ctrl+End\ntype 不要\n"
                  "click 取消修改\nexpect-text DBMemo1 第二篇\n"
                  // delete: the next row shows, the count stays
                  "click 删除记录\nexpect-text DBMemo1 第三篇\nexpect-text Label8 3\n"
                  // an edit posted by moving on
                  "click DBMemo1\nkey Ctrl+End\ntype 续\nclick 前一条\nexpect-text DBMemo1 第一篇（改）\n"
                  "click 末一条\nexpect-text DBMemo1 第三篇续\n"
                  // an edit dropped by a new search
                  "click DBMemo1\nkey Ctrl+End\ntype 丢\nclick BitBtn5\nexpect-text DBMemo1 第一篇（改）\n"
                  // and one dropped by the end of the program
                  "click DBMemo1\nkey Ctrl+End\ntype 未存\n" +
        Exit();
    const Outcome r = RunDiary(script);
    EXPECT_EQ(r.status, 0) << r.output;
    const std::vector<Entry> entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].content, "第一篇（改）");
    EXPECT_EQ(entries[1].content, "第三篇续");
}

// A new password for the account that logged in (its name typed in other letter case) and for it
// alone: the two fields must agree; the next start takes the new password and refuses the old one,
// and the other account keeps its own.
TEST_F(DiaryProgram, APasswordChangeHoldsAtTheNextStart) {
    ASSERT_EQ(DbMaker("adduser '" + kDatabase + "' Zweite", "other-pw\n"), 0);
    auto storedPasswords = [this] {
        auto q = Query("select * from Admin");
        q->Open();
        std::vector<std::string> out;
        for (q->First(); !q->Eof; q->Next())
            out.push_back(q->FieldByName("UserName")->AsString().str() + "=" + q->FieldByName("PassWord")->AsString().str());
        return out;
    };
    const std::vector<std::string> before = storedPasswords();
    ASSERT_EQ(before.size(), 2u);
    auto logInAs = [](const std::string& user, const std::string& password) {
        return "wait LoginF\nclick Edit1\nkey Home\nkey Shift+End\ntype " + user +
               "\nclick Edit2\ntype " + password + "\nclick 确定\n";
    };
    Outcome r = RunDiary(logInAs("zweite", "other-pw") + "wait " + kMainCaption + "\n" +
                         "click 修改密码\nwait 更改密码\ntype n3w-one\nkey Tab\ntype n3w-One\nclick 确定\n" +
                         Box("Error", "两次输入密码不一样!") + "expect-text Edit1 \nexpect-text Edit2 \n" +
                         "type n3w-one\nkey Tab\ntype n3w-one\nclick 确定\n" + Box("diary", "修改成功") +
                         "expect-text Edit1 \nexpect-text Edit2 \nclick 取消\nwait-gone 更改密码\n" + Exit());
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<std::string> after = storedPasswords();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[0]) << "the other account keeps its own";
    EXPECT_NE(after[1], before[1]) << "the account that logged in has its new password";
    r = RunDiary(logInAs("Zweite", "other-pw") + Box("Error", "密码错误!") + "key Home\nkey Shift+End\ntype n3w-one\n"
                 "click 确定\nwait " + kMainCaption + "\n" + Exit());
    EXPECT_EQ(r.status, 0) << r.output;
}

// The timer rewrites both fields every second, typing included, hidden or under a box, and the date
// turns at midnight.
TEST_F(DiaryProgram, TheClockFieldsFollowTheClockAcrossMidnight) {
    const std::string script = LogIn() +
                               "click 新建日记\nwait 新建日记\nexpect-text DateET 2004-12-31\nexpect-text TimeET 23:59:58\n"
                               "click DateET\nkey End\ntype 9\nexpect-text DateET 2004-12-319\n"
                               "timer 1000\nexpect-text DateET 2004-12-31\nexpect-text TimeET 23:59:59\n"
                               "timer 1000\nexpect-text DateET 2005-1-1\nexpect-text TimeET 0:00:00\n"
                               "click 关闭\nwait-gone 新建日记\ntimer 2000\n"
                               // hidden, the window's fields still run on
                               "click 新建日记\nwait 新建日记\nexpect-text TimeET 0:00:02\n"
                               // and they run on under a box
                               "click 保存\nwait Error\ntimer 1000\nexpect-text TimeET 0:00:03\nanswer OK\n" + Exit();
    const Outcome r = RunDiary(script, "WIN_NOW='2004-12-31 23:59:58'");
    EXPECT_EQ(r.status, 0) << r.output;
}

// A missing database file and a wrongly keyed one: the provider's error in the platform's box (no "."
// added after a closing quote or bracket), the log-in window as it was, nothing written.
TEST_F(DiaryProgram, AMissingOrWronglyKeyedDatabaseIsShownAndNothingIsWritten) {
    const std::string before = ReadHostFile(DatabaseHostPath());
    Outcome r = RunDiary(std::string("wait LoginF\ntype ") + kPassword + "\nclick 确定\n" +
                             Box("diary", "Not a valid database password for the database file '" + kDatabase +
                                              "' (or the file is not a database)") +
                             "expect-text Edit1 Diary\nexpect-text Edit2 " + std::string(kPassword) + "\nclick 取消\n",
                         "DIARY_DB_PASSWORD=another-key");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ReadHostFile(DatabaseHostPath()), before);

    std::filesystem::remove(DatabaseHostPath());
    r = RunDiary(std::string("wait LoginF\ntype ") + kPassword + "\nclick 确定\n" +
                 Box("diary", "Could not find the database file '" + kDatabase + "'") + "click 取消\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(std::filesystem::exists(DatabaseHostPath()));
}

// An error while the windows and the data module are made (here: a database password file that
// others may read) ends the program with the fatal box before any window is shown.
TEST_F(DiaryProgram, AnErrorWhileStartingEndsWithTheFatalBox) {
    const std::string keyFile = root.path() + "/db-password";
    std::ofstream(keyFile) << kKey << "\n";
    std::filesystem::permissions(keyFile, std::filesystem::perms(0644));
    unsetenv("DIARY_DB_PASSWORD");
    const Outcome r = RunDiary("wait \"Application Error\"\nwait-gone LoginF\nanswer OK\ntimer 1000\nexit 3\n",
                               "DIARY_DB_PASSWORD_FILE='" + keyFile + "'");
    EXPECT_EQ(r.status, 1) << r.output;
}

// A date text that does not convert: the platform's message in its error box. The new entry is not
// written and keeps its text; the page's result is closed while the day field shows the text and the
// count label its old number.
TEST_F(DiaryProgram, ADateTextThatDoesNotConvertIsShownAndNothingIsWritten) {
    AddEntry("二月的最后几天", "2004-2-28");
    const std::string script =
        LogIn() + "click 新建日记\nwait 新建日记\ntype 写了一半\nclick DateET\nkey End\ntype x\nclick 保存\n" +
        Box("diary", "'2004-8-5x' is not a valid date.") + "expect-text Memo1 写了一半\nclick 关闭\nwait-gone 新建日记\n"
        "click 整理日记\nwait 整理日记\nclick 选择查询\nkey Tab\ntype 2004\nkey Tab\ntype 2\nkey Tab\ntype 28\n"
        "click BitBtn5\nexpect-text Label8 1\nexpect-text DBMemo1 二月的最后几天\n"
        "key Shift+Tab\nkey End\nkey Backspace\nkey Backspace\ntype 30\nclick BitBtn5\n" +
        Box("diary", "'2004-2-30' is not a valid date.") +
        "expect-text Edit1 2004-2-30\nexpect-text Label8 1\nexpect-text DBMemo1 \nclick SpeedButton5\n" + Exit();
    const Outcome r = RunDiary(script, "WIN_NOW='2004-08-05 09:30:00'");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Entries().size(), 1u);
}

// Typing into the memo of a search that found nothing starts a new entry: saved, it has its text
// only, so only the keyword search finds it again.
TEST_F(DiaryProgram, TypingIntoAnEmptyResultSavesAnEntryWithTextOnly) {
    const std::string script =
        LogIn() + "click 整理日记\nwait 整理日记\nclick 选择查询\nkey Tab\ntype 2004\nkey Tab\ntype 8\nkey Tab\ntype 7\n"
                  "click BitBtn5\n" + Box("diary", "没有这一天的日记记录") +
        "click DBMemo1\ntype 没有日期的一篇\nclick 保存修改\nclick BitBtn5\n" + Box("diary", "没有这一天的日记记录") +
        "click 模糊查询\nclick Edit4\ntype 日期\nclick BitBtn11\nexpect-text Label25 1\nexpect-text DBMemo3 没有日期的一篇\n"
        "click SpeedButton5\n" + Exit();
    const Outcome r = RunDiary(script);
    EXPECT_EQ(r.status, 0) << r.output;
    const std::vector<Entry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], (Entry{"没有日期的一篇", "", ""}));
}

// An entry far longer than an edit control holds by default (typed, then doubled five times by
// pasting it onto itself) is saved whole and shown whole again by the keyword search.
TEST_F(DiaryProgram, AVeryLongEntryIsSavedAndShownWhole) {
    std::string typed;
    // 125 characters typed, then doubled eight times by copy and paste.
    for (int i = 0; i < 125; ++i) typed += i % 100 == 99 ? "尾" : "长";
    std::string whole = typed, doubling;
    for (int i = 0; i < 8; ++i) whole += whole, doubling += "key Ctrl+A\nkey Ctrl+C\nkey Ctrl+End\nkey Ctrl+V\n";
    ASSERT_EQ(whole.size(), 256u * 375u);  // 64,000 bytes at run time
    const std::string script = LogIn() + "click 新建日记\nwait 新建日记\ntype " + typed + "\n" + doubling + "click 保存\n" +
                               Box("diary", "保存成功!") +
                               "click 关闭\nclick 整理日记\nwait 整理日记\nclick 模糊查询\nclick Edit4\ntype 尾长\n"
                               "click BitBtn11\nexpect-text Label25 1\nexpect-text DBMemo3 " + whole + "\n" + Exit();
    const Outcome r = RunDiary(script);
    EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
    const std::vector<Entry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].content == whole) << "saved " << entries[0].content.size() << " bytes";
}

// Every window open at once: while a box is up the other windows' close boxes do nothing; the
// others close in any order, and closing the main window with the rest still open ends the program
// without writing the browse page's unposted edit.
TEST_F(DiaryProgram, EveryWindowOpenAtOnceClosesInAnyOrder) {
    AddEntry("旧的一篇", "2004-8-5");
    const std::string script =
        LogIn() + "click 新建日记\nwait 新建日记\nclick 整理日记\nwait 整理日记\nclick 修改密码\nwait 更改密码\n"
                  "click 关于\nwait 关于...\nclick 新建日记\ntype 新的一篇\nclick 保存\nwait diary\n"
                  "close 新建日记\nclose 整理日记\nclose " + kMainCaption + "\ntimer 500\n"
                  "wait 新建日记\nwait 整理日记\nwait " + kMainCaption + "\nexpect-box 保存成功!\nanswer OK\nwait-gone diary\n"
                  "close 新建日记\nwait-gone 新建日记\nclick X\nwait-gone 关于...\nclick 新建日记\nwait 新建日记\n"
                  "click 整理日记\nclick SelectYear\ntype 2004\nclick SelectMonth\ntype 8\nclick SelectDay\ntype 5\n"
                  "click BitBtn5\nexpect-text Label8 2\nclick DBMemo1\nkey Ctrl+End\ntype 未存\n"
                  "close " + kMainCaption + "\ntimer 3000\nexit 3\n";
    const Outcome r = RunDiary(script, "WIN_NOW='2004-08-05 09:30:00'");
    EXPECT_EQ(r.status, 0) << r.output;
    const std::vector<Entry> entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].content, "旧的一篇");
    EXPECT_EQ(entries[1].content, "新的一篇");
}

// Tab and Shift+Tab through each form in its tab order (speed buttons never take the focus), Enter
// logging nobody in but breaking a line in the entry and clicking a focused button, Esc closing
// nothing.
TEST_F(DiaryProgram, TheKeyboardMovesThroughEachFormInTabOrder) {
    const std::string script =
        // log-in: the password field first, then the user name, and round again
        std::string("wait LoginF\ntype a\nexpect-text Edit2 a\nkey Tab\nkey End\ntype b\nexpect-text Edit1 Diaryb\n") +
        "key Esc\nkey Tab\nkey End\ntype c\nexpect-text Edit2 ac\nkey Shift+Tab\nkey End\ntype d\nexpect-text Edit1 Diarybd\n"
        "key Backspace\nkey Backspace\nexpect-text Edit1 Diary\nkey Tab\nkey End\nkey Backspace\nkey Backspace\n"
        "type " + kPassword + "\nclick 确定\nwait " + kMainCaption + "\n" +
        // new entry: the memo first, then the date and time fields, and round to the memo
        "click 新建日记\nwait 新建日记\ntype m\nexpect-text Memo1 m\nkey Tab\nkey End\ntype 9\nexpect-text DateET 2004-8-59\n"
        "key Tab\nkey End\ntype 9\nexpect-text TimeET 9:30:009\nkey Tab\nkey End\ntype n\nexpect-text Memo1 mn\n"
        "key Esc\nkey Shift+Tab\nkey End\ntype 8\nexpect-text TimeET 9:30:0098\nkey Tab\n"
        // Enter breaks the line; the timer puts the date and time right again before the save
        "key End\nkey Enter\ntype o\ntimer 1000\nexpect-text DateET 2004-8-5\nclick 保存\n" + Box("diary", "保存成功!") +
        "click 关闭\nwait-gone 新建日记\n"
        // change password: the first field, then the second
        "click 修改密码\nwait 更改密码\ntype x\nexpect-text Edit1 x\nkey Tab\ntype y\nexpect-text Edit2 y\n"
        "key Esc\nkey Shift+Tab\nkey End\ntype z\nexpect-text Edit1 xz\nclick 取消\nwait-gone 更改密码\n"
        // browse: the page control, the three selectors, the search button; Enter on the button searches
        "click 整理日记\nwait 整理日记\nclick 选择查询\nkey Tab\ntype 2004\nexpect-text SelectYear 2004\n"
        "key Tab\ntype 8\nexpect-text SelectMonth 8\nkey Tab\ntype 6\nexpect-text SelectDay 6\nkey Tab\nkey Enter\n" +
        Box("diary", "没有这一天的日记记录") + "expect-text Edit1 2004-8-6\nexpect-text Label8 0\n"
        "key Esc\nkey Tab\nkey End\ntype x\nexpect-text Edit1 2004-8-6x\n"
        "click SpeedButton5\nwait-gone 整理日记\n" + Exit();
    const Outcome r = RunDiary(script, "WIN_NOW='2004-08-05 09:30:00'");
    EXPECT_EQ(r.status, 0) << r.output;
    const std::vector<Entry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], (Entry{"mn\r\no", "2004-08-05", "9:30:01"}));
}

// The edit shortcuts and tool buttons on the entry's text; the rich-text shortcuts reach it as the
// keys they are (Ctrl+B and Ctrl+U type nothing, Ctrl+I a tab).
TEST_F(DiaryProgram, TheEditShortcutsWorkOnTheEntryText) {
    const std::string script =
        LogIn() + "click 新建日记\nwait 新建日记\ntype 日记ab\n"
                  "key Ctrl+A\nkey Ctrl+X\nexpect-text Memo1 \nkey Ctrl+V\nexpect-text Memo1 日记ab\n"
                  "key Ctrl+V\nexpect-text Memo1 日记ab日记ab\nkey Ctrl+Z\nexpect-text Memo1 日记ab\n"
                  "key Ctrl+A\nkey Delete\nexpect-text Memo1 \nkey Ctrl+Z\nexpect-text Memo1 日记ab\n"
                  "key End\nkey Ctrl+B\nkey Ctrl+U\nexpect-text Memo1 日记ab\n"
                  // Ctrl+I is the tab character
                  "key Left\nkey Ctrl+I\nexpect-text Memo1 日记a\tb\nkey Ctrl+Z\n"
                  "key Ctrl+A\nkey Ctrl+C\nkey End\nkey Ctrl+V\nexpect-text Memo1 日记ab日记ab\n"
                  // the tool bar's cut and paste buttons
                  "key Ctrl+A\nclick ToolButton2\nexpect-text Memo1 \nclick ToolButton4\nexpect-text Memo1 日记ab日记ab\n"
                  "click 关闭\nwait-gone 新建日记\n" + Exit();
    const Outcome r = RunDiary(script);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(Entries().empty());
}

// The main window's five buttons show their hints when the mouse rests on them, and open their
// windows; the about box and the change-password window close (hide) by their own buttons.
TEST_F(DiaryProgram, TheMainWindowsButtonsShowHintsAndOpenTheirWindows) {
    const char* const hints[][2] = {{"新建日记", "新建日记"}, {"整理日记", "整理日记"}, {"修改密码", "修改登录密码"},
                                    {"关于", "关于......"}, {"退出", "退出程序"}};
    std::string script = LogIn();
    for (const auto& h : hints) script += std::string("hover ") + h[0] + "\ntimer 700\nwait " + h[1] + "\n";
    script += "click 关于\nwait 关于...\nexpect-text Label1 软件名称:Velloran1.0\nclick X\nwait-gone 关于...\n"
              "click 修改密码\nwait 更改密码\ntype left\nclick 取消\nwait-gone 更改密码\n"
              // no show handler: the text left there is still there
              "click 修改密码\nwait 更改密码\nexpect-text Edit1 left\nclick 取消\n" + Exit();
    const Outcome r = RunDiary(script);
    EXPECT_EQ(r.status, 0) << r.output;
}

// On a real display: Xvfb with the X11 backend; the program logs in and the X window, read back,
// shows exactly what the program composed, the main window where its layout puts it.
TEST_F(DiaryProgram, LogsInOnARealDisplay) {
#ifndef XVFB_PROGRAM
    GTEST_SKIP() << "Xvfb is not installed";
#else
    const std::string dir = root.path() + "/x11/";
    std::filesystem::create_directories(dir);
    const ScopedXvfb xvfb(XVFB_PROGRAM);
    ASSERT_TRUE(xvfb.ok()) << xvfb.error();
    const std::string display = xvfb.number();
    const std::string script = "wait LoginF\nsnapshot screen " + dir + "login-screen.png\nsnapshot-display " + dir +
                               "login-display.png\n" + LogIn() + "snapshot screen " + dir + "main-screen.png\n" +
                               "snapshot-display " + dir + "main-display.png\n" + Exit();
    const Outcome r = RunDiary(script, "DISPLAY=:" + display + " WIN_BACKEND=x11");
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* step : {"login", "main"}) {
        SCOPED_TRACE(step);
        gdi::Surface shown, composed;
        ASSERT_TRUE(gdi::LoadPng(dir + step + "-display.png", shown)) << r.output;
        ASSERT_TRUE(gdi::LoadPng(dir + step + "-screen.png", composed));
        EXPECT_EQ(shown.width, 1024);
        EXPECT_EQ(shown.height, 768);
        EXPECT_TRUE(shown.pixels == composed.pixels) << "the display shows what the program drew";
    }
    // The log-in window's white face at its place on the first picture, the main window's on the second.
    gdi::Surface login, main;
    ASSERT_TRUE(gdi::LoadPng(dir + "login-display.png", login));
    ASSERT_TRUE(gdi::LoadPng(dir + "main-display.png", main));
    EXPECT_EQ(login.pixels[size_t(235 + 100) * 1024 + 505 + 120] & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_NE(login.pixels, main.pixels);
#endif
}

}  // namespace
}  // namespace diary_e2e
