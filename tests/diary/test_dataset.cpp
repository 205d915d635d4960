// The client-side result set of a query: record count, moving, edit, post, cancel, delete, new rows,
// and what data-aware controls are told.
#include "diary_fixture.h"

namespace {

class AdoDataSetTest : public DiaryDbTest {
protected:
    void SetUp() override {
        DiaryDbTest::SetUp();
        AddEntry("alpha", "2004-8-5", "09:00:00");
        AddEntry("beta", "2004-8-5", "10:00:00");
        AddEntry("gamma", "2004-8-5", "11:00:00");
        AddEntry("other day", "2004-8-6");
    }
    // Returns the open result for one date, owned by the caller and closed when the pointer goes.
    // A date with no entries, such as 2004-8-7, gives an empty result that the tests use for the
    // empty cases.
    std::unique_ptr<TADOQuery> Day(const char* date = "2004-8-5") {
        auto q = Query("select * from Diary where Write_Date=:Date");
        q->Parameters->ParamByName("Date")->Value = StrToDate(date);
        q->Open();
        return q;
    }
    std::string Stored(long long id) {
        auto q = Query("select * from Diary where ID=:ID");
        q->Parameters->ParamByName("ID")->Value = id;
        q->Open();
        return q->RecordCount == 0 ? "<none>" : q->FieldByName("Content")->AsString().str();
    }
};

// Records what a data-aware control hears; it writes its own text into Content before a post.
struct RecordingLink : TDataLink {
    // Every notification in the order it arrived, compared as a whole in the data-aware control
    // test.
    std::vector<std::string> events;
    AnsiString text;  // what the control shows
    // Set by Type and cleared by Refresh. UpdateData writes text back only while this is set, so
    // after a move or a cancel has reloaded the text, nothing stale is posted.
    bool typed = false;
    // Reloading on every activation change is what empties the text when the data set closes,
    // because Refresh gives an empty string when the link is inactive.
    void ActiveChanged() override { events.push_back(Active() ? "active" : "inactive"); Refresh(); }
    void DataSetChanged() override { events.push_back("data"); Refresh(); }
    // A null field stands for a whole-record change, and the empty name keeps the string from
    // being built from a null pointer.
    void RecordChanged(TField* f) override { events.push_back(std::string("field ") + (f ? f->FieldName.c_str() : "")); }
    void EditingChanged() override { events.push_back(Editing() ? "editing" : "browsing"); }
    // Called before a post. Writing the control's text into the field here is why a move off an
    // edited row stores what was typed: "update" comes just before "field Content" in the recorded
    // events.
    void UpdateData() override {
        events.push_back("update");
        if (typed) DataSet()->FieldByName("Content")->AsString = text;
    }
    // Reads Content only while the link is active; otherwise the text becomes empty. In both cases
    // the typed flag is dropped.
    void Refresh() { text = Active() ? DataSet()->FieldByName("Content")->AsString() : AnsiString(); typed = false; }
    // The link's Edit returns false when the data set cannot enter edit: it is read-only, AutoEdit
    // is off, or it is closed. Type then leaves text and typed unchanged, and no exception
    // escapes.
    bool Type(const AnsiString& t) {
        if (!Edit()) return false;
        text = t;
        typed = true;
        return true;
    }
};

}  // namespace

// The fixture's day gives three rows and four fields, with the auto-increment ID first. The date
// reads back as padded text "2004-08-05", yet its date value equals StrToDate of the unpadded
// input. An unknown name raises an error whose message is compared exactly.
TEST_F(AdoDataSetTest, OpenFetchesTheWholeResultWithAnExactCount) {
    auto q = Day();
    EXPECT_EQ(q->RecordCount, 3);
    EXPECT_EQ(q->State, dsBrowse);
    EXPECT_TRUE(q->CanModify);
    EXPECT_EQ(q->FieldCount, 4);
    EXPECT_EQ(q->FieldByName("content")->AsString(), "alpha") << "field names match in any case";
    EXPECT_EQ(q->FieldByName("WRITE_DATE")->AsString(), "2004-08-05");
    EXPECT_EQ(q->FieldByName("Write_Date")->AsDateTime().Val(), StrToDate("2004-8-5").Val());
    EXPECT_EQ(q->FieldByName("Write_Time")->AsString(), "09:00:00");
    EXPECT_EQ(q->Fields(0)->DataType, ftAutoInc);
    EXPECT_EQ(DbError([&] { q->FieldByName("Mood"); }), "Field 'Mood' not found");
    EXPECT_EQ(Day("2004-8-7")->RecordCount, 0);
}

// Each step gives the row and both flags expected after the move. Bof is set only after opening,
// after First, or after a Prior tried on the first row: the first Prior from beta to alpha leaves
// it false. Eof is set after Last, or after a Next tried on the last row, which stays on gamma.
TEST_F(AdoDataSetTest, BeginningAndEndFlagsFollowEachMove) {
    auto q = Day();
    struct Step {
        const char* move;
        const char* content;
        bool bof, eof;
    } steps[] = {
        {"open", "alpha", true, false}, {"next", "beta", false, false},  {"next", "gamma", false, false},
        {"next", "gamma", false, true}, {"prior", "beta", false, false}, {"prior", "alpha", false, false},
        {"prior", "alpha", true, false}, {"last", "gamma", false, true},  {"first", "alpha", true, false},
    };
    for (const auto& s : steps) {
        std::string m = s.move;
        if (m == "next") q->Next();
        if (m == "prior") q->Prior();
        if (m == "first") q->First();
        if (m == "last") q->Last();
        EXPECT_EQ(q->FieldByName("Content")->AsString(), s.content) << m;
        EXPECT_EQ(q->Bof(), s.bof) << m << " to " << s.content;
        EXPECT_EQ(q->Eof(), s.eof) << m << " to " << s.content;
    }
    // An empty result starts with both flags set, and Next and Last keep them set without raising.
    auto empty = Day("2004-8-7");
    EXPECT_TRUE(empty->Bof && empty->Eof);
    EXPECT_TRUE(empty->IsEmpty());
    empty->Next();
    empty->Last();
    EXPECT_TRUE(empty->Bof && empty->Eof);
}

// Field writes are buffered until Post, so Stored still shows "beta" before it. A write in browse
// state raises an error. A Cancel after a post returns to the posted value, not the value read at
// open, and the count stays 3.
TEST_F(AdoDataSetTest, PostWritesAtOnceAndCancelRestores) {
    auto q = Day();
    q->Next();
    long long id = q->FieldByName("ID")->Value().AsInteger();
    // The field is assigned before any Edit, and the result must reject the write with this
    // message.
    EXPECT_EQ(DbError([&] { q->FieldByName("Content")->AsString = "x"; }), "Dataset not in edit or insert mode");
    q->Edit();
    EXPECT_EQ(q->State, dsEdit);
    q->FieldByName("Content")->AsString = A936("改过的");
    EXPECT_EQ(Stored(id), "beta") << "nothing is written before the post";
    q->Post();
    EXPECT_EQ(q->State, dsBrowse);
    EXPECT_EQ(Stored(id), std::string(A936("改过的")));
    q->Edit();
    q->FieldByName("Content")->AsString = "dropped";
    q->Cancel();
    EXPECT_EQ(q->FieldByName("Content")->AsString(), AnsiString(A936("改过的")));
    EXPECT_EQ(Stored(id), std::string(A936("改过的")));
    EXPECT_EQ(q->RecordCount, 3);
}

// Next on a row in edit posts it first, so alpha is stored as "alpha 2". Close on a row in edit
// discards the change, so beta keeps its stored text.
TEST_F(AdoDataSetTest, MovingOffAnEditedRowPostsItAndClosingDropsIt) {
    auto q = Day();
    long long first = q->FieldByName("ID")->Value().AsInteger();
    q->Edit();
    q->FieldByName("Content")->AsString = "alpha 2";
    q->Next();
    EXPECT_EQ(q->State, dsBrowse);
    EXPECT_EQ(Stored(first), "alpha 2");
    long long second = q->FieldByName("ID")->Value().AsInteger();
    q->Edit();
    q->FieldByName("Content")->AsString = "never written";
    q->Close();
    EXPECT_EQ(Stored(second), "beta");
}

// Delete writes to the table at once. Deleting gamma, the last row, makes beta current. Deleting
// alpha from the first row makes the next row, beta, current. Deleting beta empties the result.
// The table count of 1 is the fixture's entry on the other day, which the date filter left out.
TEST_F(AdoDataSetTest, DeleteWritesAtOnceAndKeepsACurrentRow) {
    auto q = Day();
    q->Last();
    long long id = q->FieldByName("ID")->Value().AsInteger();
    q->Delete();
    EXPECT_EQ(Stored(id), "<none>");
    EXPECT_EQ(q->RecordCount, 2);
    EXPECT_EQ(q->FieldByName("Content")->AsString(), "beta") << "the previous row when the last one went";
    q->First();
    q->Delete();
    EXPECT_EQ(q->FieldByName("Content")->AsString(), "beta") << "otherwise the next row";
    q->Delete();
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_TRUE(q->Bof && q->Eof);
    // Deleting from an empty result must raise this message rather than do nothing.
    EXPECT_EQ(DbError([&] { q->Delete(); }), "Cannot perform this operation on an empty dataset");
    EXPECT_EQ(Count("select * from Diary"), 1);
}

// Edit on an empty result switches to insert. Fields never assigned are stored as NULL. The new ID
// can be read right after the post, which lets the later Edit and Delete find the row by key.
TEST_F(AdoDataSetTest, EditOnAnEmptyResultStartsANewRowWithOnlyTheFieldsSet) {
    auto q = Day("2004-8-7");
    q->Edit();
    EXPECT_EQ(q->State, dsInsert);
    q->FieldByName("Content")->AsString = A936("只有内容");
    q->Post();
    EXPECT_EQ(q->RecordCount, 1);
    long long id = q->FieldByName("ID")->Value().AsInteger();
    EXPECT_GT(id, 0) << "the new key is known at once";
    auto check = Query("select * from Diary where ID=:ID");
    check->Parameters->ParamByName("ID")->Value = id;
    check->Open();
    EXPECT_EQ(check->FieldByName("Content")->AsString(), AnsiString(A936("只有内容")));
    EXPECT_TRUE(check->FieldByName("Write_Date")->IsNull);
    EXPECT_TRUE(check->FieldByName("Write_Time")->IsNull);
    // the new row can be edited and deleted through the same result
    q->Edit();
    q->FieldByName("Content")->AsString = "then edited";
    q->Post();
    EXPECT_EQ(Stored(id), "then edited");
    q->Delete();
    EXPECT_EQ(Stored(id), "<none>");
    // a new row dropped before its post leaves nothing
    q->Append();
    q->FieldByName("Content")->AsString = "dropped";
    q->Cancel();
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_EQ(Count("select * from Diary where Content='dropped'"), 0);
}

// The two twins match in every column but ID, so changes must single out one row. After the first
// post exactly one "twin" remains, not zero. After the delete, none remain and "twin one" is
// untouched.
TEST_F(AdoDataSetTest, TwinEntriesAreEditedAndDeletedOneAtATime) {
    AddEntry("twin", "2004-9-1", "08:00:00");
    AddEntry("twin", "2004-9-1", "08:00:00");
    auto q = Query("Select * From Diary Where Content Like :Content");
    q->Parameters->ParamByName("Content")->Value = "%twin%";
    q->Open();
    ASSERT_EQ(q->RecordCount, 2);
    q->Edit();
    q->FieldByName("Content")->AsString = "twin one";
    q->Post();
    EXPECT_EQ(Count("select * from Diary where Content='twin'"), 1);
    q->Next();
    auto same = Query("select * from Diary where Content=:Content and ID=:ID");
    same->Parameters->ParamByName("Content")->Value = q->FieldByName("Content")->AsString;  // a property into a parameter
    same->Parameters->ParamByName("ID")->Value = q->FieldByName("ID")->Value;
    same->Open();
    EXPECT_EQ(same->RecordCount, 1);
    q->Delete();
    EXPECT_EQ(Count("select * from Diary where Content='twin'"), 0);
    EXPECT_EQ(Count("select * from Diary where Content='twin one'"), 1);
}

// Both results read alpha first, and the other one deletes it. q's post then fails, but its state
// and typed value stay in place. Next tries the same post and fails the same way. After Cancel,
// Delete fails too, and the result still counts 3 rows.
TEST_F(AdoDataSetTest, ARowThatIsGoneCannotBePostedOrDeletedAndTheEditStays) {
    auto q = Day();
    auto other = Day();
    other->Delete();  // "alpha" goes through another result
    q->Edit();
    q->FieldByName("Content")->AsString = "too late";
    EXPECT_EQ(DbError([&] { q->Post(); }),
              "The row to update could not be found in table 'Diary'; it was deleted since it was read");
    EXPECT_EQ(q->State, dsEdit) << "the edit stays under way";
    EXPECT_EQ(q->FieldByName("Content")->AsString(), "too late");
    EXPECT_EQ(DbError([&] { q->Next(); }).rfind("The row to update could not be found", 0), 0u) << "moving off posts, and fails";
    q->Cancel();
    EXPECT_EQ(DbError([&] { q->Delete(); }), "The row to delete could not be found in table 'Diary'; it was deleted since it was read");
    EXPECT_EQ(q->RecordCount, 3) << "a failed delete keeps the row in the result";
}

// The computed column makes the whole result read-only, and Edit raises an error. Size on the
// first row is 5, the length of "alpha".
TEST_F(AdoDataSetTest, ResultsThatCannotBeWrittenBackRefuseChanges) {
    auto q = Query("select Content, length(Content) as Size from Diary");
    q->Open();
    EXPECT_FALSE(q->CanModify);
    EXPECT_EQ(q->FieldByName("Size")->AsInteger(), 5);
    EXPECT_EQ(DbError([&] { q->Edit(); }), "Cannot modify a read-only dataset");
    // A bound link must refuse quietly where a direct Edit raised an error: Type returns false and
    // the state stays browse.
    TDataSource source(nullptr);
    source.DataSet = q.get();
    RecordingLink link;
    link.SetDataSource(&source);
    EXPECT_FALSE(link.Type("x")) << "a bound control's key starts no edit and raises nothing";
    EXPECT_EQ(q->State, dsBrowse);
}

// The link is bound before the source has a data set, so its text starts empty. Assigning the data
// set activates the link and loads "alpha".
TEST_F(AdoDataSetTest, ADataAwareControlFollowsTheResultAndWritesBeforeThePost) {
    auto q = Day();
    TDataSource source(nullptr);
    RecordingLink link;
    link.SetDataSource(&source);
    EXPECT_EQ(link.text, "");
    source.DataSet = q.get();
    EXPECT_EQ(link.text, "alpha");
    q->Next();
    EXPECT_EQ(link.text, "beta");
    long long id = q->FieldByName("ID")->Value().AsInteger();
    // The events are cleared so that only the typed edit and the move are compared below.
    link.events.clear();
    ASSERT_TRUE(link.Type("beta typed"));  // the data source edits on the first key
    EXPECT_EQ(q->State, dsEdit);
    q->Next();  // the record button: the control's text is posted first
    EXPECT_EQ(Stored(id), "beta typed");
    EXPECT_EQ(link.text, "gamma");
    // Type's Edit gives "editing". Next pulls the control text ("update", "field Content") and
    // posts ("browsing"), then two whole-data notices follow.
    EXPECT_EQ(link.events, (std::vector<std::string>{"editing", "update", "field Content", "browsing", "data", "data"}));
    ASSERT_TRUE(link.Type("dropped"));
    q->Cancel();
    EXPECT_EQ(link.text, "gamma") << "the control shows the stored text again";
    // With AutoEdit off, Type's Edit is refused even though the data set is open in browse.
    source.AutoEdit = false;
    EXPECT_FALSE(link.Type("refused")) << "without automatic edit typing starts nothing";
    // Close sends the inactive notice, and Refresh empties the text. Typing into a closed result
    // then fails.
    q->Close();
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(link.text, "");
    EXPECT_FALSE(link.Type("into a closed result"));
    // The query is destroyed while the source and link still exist. The source's DataSet must then
    // read null, so the source does not keep a pointer to a data set that is gone.
    q.reset();  // the data set goes first: the source lets it go
    EXPECT_EQ(source.DataSet(), nullptr);
}
