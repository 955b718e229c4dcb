// "Edit text" through real editor programs (small shell scripts): the
// edited text becomes the new version; an editor that fails or is killed
// changes nothing; the temporary file is gone on every path.
#include "help_fixture.h"

#include "help/help_edit.h"

namespace {

struct HelpEdit : HelpTest {
    void SetUp() override {
        HelpTest::SetUp();
        screen_on();
        build("kor_al", "@10 3 6 40 8\nold text\n");
        help_init("kor_al");
        set_editor("");
        fs::create_directory("bin");
        old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (dir + "/bin:" + old_path).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", old_path.c_str(), 1);
        HelpTest::TearDown();
    }
    // An editor script in bin/ doing body with its file as "$1".
    void editor(const std::string& name, const std::string& body) {
        const std::string path = "bin/" + name;
        spit(path, "#!/bin/sh\n" + body + "\n");
        fs::permissions(path, fs::perms::owner_all);
    }
    static bool temp_files_left() {
        for (const auto& e : fs::directory_iterator("."))
            if (e.path().filename().string().rfind("PH", 0) == 0) return true;
        return false;
    }
    std::string old_path;
};

TEST_F(HelpEdit, TheEditedTextIsStoredAndShown) {
    editor("addline", "printf 'added line\\n' >> \"$1\"");
    set_editor("addline");
    keys({F2, 'E', Esc});
    EXPECT_EQ(help_request(10), 1);
    EXPECT_EQ(message("kor_al", 10), "old text\nadded line\n");
    EXPECT_FALSE(temp_files_left());
}

TEST_F(HelpEdit, EditorsWithOptionsAndTheEdWordFromTheEnvironment) {
    editor("tagit", "printf '%s\\n' \"$1\" >> \"$2\"");
    ::setenv("ED", "tagit -x", 1);
    ::setenv("EDITOR", "nonesuch", 1);
    help_init("kor_al");   // ED wins over EDITOR
    ::unsetenv("ED");
    ::unsetenv("EDITOR");
    EXPECT_EQ(editor_command(), "tagit -x");
    keys({F2, 'E', Esc});
    EXPECT_EQ(help_request(10), 1);
    EXPECT_EQ(message("kor_al", 10), "old text\n-x\n");
}

TEST_F(HelpEdit, AFailingOrKilledEditorChangesNothing) {
    struct Case {
        const char* name;
        const char* body;
    } cases[] = {
        {"fails", "echo changed > \"$1\"; exit 3"},
        {"killed", "echo changed > \"$1\"; kill -9 $$"},
    };
    for (const Case& c : cases) {
        editor(c.name, c.body);
        set_editor(c.name);
        const std::string before = slurp("kor_al.hlp");
        keys({F2, 'E', Enter, Esc});   // Enter closes the message about it
        EXPECT_EQ(help_request(10), 1) << c.name;
        EXPECT_EQ(slurp("kor_al.hlp"), before) << c.name;
        EXPECT_EQ(message("kor_al", 10), "old text\n") << c.name;
        EXPECT_FALSE(temp_files_left()) << c.name;
    }
}

TEST_F(HelpEdit, AnEditorThatIsNotFoundIsAskedFor) {
    editor("fixit", "echo fixed > \"$1\"");
    set_editor("q");   // the report program's built-in name, no Linux program
    // The dialog: Esc leaves it, nothing is edited.
    keys({F2, 'E', Esc, Esc});
    EXPECT_EQ(help_request(10), 1);
    EXPECT_EQ(message("kor_al", 10), "old text\n");
    EXPECT_EQ(editor_command(), "q");
    // Typed over: the name is used for this and later edits.
    keys({F2, 'E', Del, 'f', 'i', 'x', 'i', 't', Enter, Esc});
    EXPECT_EQ(help_request(10), 1);
    EXPECT_EQ(editor_command(), "fixit");
    EXPECT_EQ(message("kor_al", 10), "fixed\n");
    EXPECT_FALSE(temp_files_left());
}

TEST_F(HelpEdit, EveryEditIsANewVersionEvenWithoutChanges) {
    editor("same", "true");
    set_editor("same");
    const std::size_t size = fs::file_size("kor_al.hlp");
    keys({F2, 'E', Esc});
    EXPECT_EQ(help_request(10), 1);
    EXPECT_GT(fs::file_size("kor_al.hlp"), size);
    EXPECT_EQ(message("kor_al", 10), "old text\n");
    EXPECT_EQ(record("kor_al.ndx", 0).length, 10);   // the old version's 9 characters and its form feed
}

TEST_F(HelpEdit, TheEditorSeesTheTextAsDosLines) {
    editor("copy", "cp \"$1\" seen.txt");
    set_editor("copy");
    keys({F2, 'E', Esc});
    EXPECT_EQ(help_request(10), 1);
    EXPECT_EQ(slurp("seen.txt"), "old text\r\n");
}

}  // namespace
