// Two workstations on one product folder: this process is the first, the same test program
// started again is the second. The second takes its commands line by line on its input and
// answers each with one line beginning "@@ " on its output.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/run_fixture.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

// Carries the product folder to the child and also acts as the switch: without it
// WorkstationProcess.Runs skips itself.
constexpr const char* WorkstationVariable = "ORV_SECOND_WORKSTATION";
// The test framework prints on the same output as the replies, so only lines with this mark count
// as answers.
constexpr const char* ReplyMark = "@@ ";
constexpr int ReplyWaitMs = 30000;

const char* const OneGroupTwoUsers = "G 1 Pumps\nU 1 1 Anna\nU 1 2 Ben\n";

// Owns the child process and this side's ends of two pipes. A pid_ of -1 means there is no child
// to ask, kill or wait for.
class SecondWorkstation {
public:
    ~SecondWorkstation() {
        if (pid_ > 0) {
            // The quit command ends the child's loop, so its session is taken down in order before
            // the wait. Waiting without it would block for good, since the pipe is still open.
            Ask("quit");
            Reap();
        }
        if (toChild_ >= 0) close(toChild_);
        if (fromChild_ >= 0) close(fromChild_);
    }

    bool Start(const std::string& root) {
        int in[2], out[2];
        // Close-on-exec keeps the pipe ends of this process out of the child; the copies made on 0
        // and 1 below lose that flag and stay open. A child holding the write end of its own input
        // would never see it end.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
        env.push_back(std::string(WorkstationVariable) + "=" + root);
        std::vector<char*> envp;
        // The pointers are taken only when env is complete, because a growing vector moves its
        // strings and would leave them dangling.
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        // On Linux this link leads to the running program, and the filter limits the child to the
        // one test that serves commands.
        std::string self = "/proc/self/exe";
        std::string filter = "--gtest_filter=WorkstationProcess.Runs";
        char* argv[] = {self.data(), filter.data(), nullptr};
        const int spawned = posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        // While this process held the write end too, the death of the child would not end the
        // stream, and Ask would sit out its whole wait.
        close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
        // After a failed spawn the content of pid_ is unspecified, and the destructor must not
        // wait for it.
        if (spawned != 0) pid_ = -1;
        return spawned == 0 && Ask("hello") == "ready";
    }

    // The workstation's reply to one command; empty when it gave none in time.
    std::string Ask(const std::string& command) {
        const std::string line = command + "\n";
        if (write(toChild_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "";
        for (;;) {
            const size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                const std::string got = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                // Lines without the mark are dropped and the search goes on. With "[ RUN ]" on one
                // line and "@@ ready" on the next, the reply is "ready"; bytes after it stay in
                // pending_ for the next call.
                if (got.rfind(ReplyMark, 0) == 0) return got.substr(std::strlen(ReplyMark));
                continue;
            }
            pollfd entry{fromChild_, POLLIN, 0};
            // The limit applies to each wait for more bytes, not to the command as a whole.
            if (poll(&entry, 1, ReplyWaitMs) <= 0) return "";
            char buffer[512];
            const ssize_t n = read(fromChild_, buffer, sizeof buffer);
            // Zero bytes means the child has closed its output, so a dead workstation gives an
            // empty reply without a timeout.
            if (n <= 0) return "";
            pending_.append(buffer, static_cast<size_t>(n));
        }
    }

    // As a power cut or a crash would end it: no shut-down of any kind.
    void Kill() {
        if (pid_ <= 0) return;
        // SIGKILL cannot be caught, so no destructor runs in the child. Reap then waits until the
        // process is gone and the system has closed its files.
        kill(pid_, SIGKILL);
        Reap();
    }

private:
    void Reap() {
        int status = 0;
        waitpid(pid_, &status, 0);
        // Marks the child as collected, so that the destructor neither writes to it nor waits a
        // second time.
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string pending_;
};

class TwoWorkstations : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        // Both files are closed while BuildUsers writes the new group and users, then opened again
        // on the result.
        GroupFile->Close();
        UserFile->Close();
        ASSERT_NO_FATAL_FAILURE(BuildUsers(OneGroupTwoUsers, DataFolder, DataFolder));
        ASSERT_GE(GroupFile->Open(temp.Win(std::string(DataFolder) + "/GROUP"), ISM_INOUT, GroupRecordLength), 0);
        ASSERT_GE(UserFile->Open(temp.Win(std::string(DataFolder) + "/USERS"), ISM_INOUT, UserRecordLength), 0);
        // The child starts last, when the records it will open are in place.
        ASSERT_TRUE(second.Start(root));
    }
    void StartUser(int32_t user) {
        // The tag packs group and user into one number: group 1 with user 2 is 1 * 256 + 2 = 258.
        UsrList->SetTag(1 * 256 + user);
        win->StartSession();
    }
    UserRecord StoredUser(int32_t user) {
        UserRecord record = BlankUserRecord();
        // Group and user are the key the read searches by, so they are set before it.
        record.GroupId = 1;
        record.UserId = user;
        EXPECT_TRUE(ReadUserRecord(*UserFile, record));
        return record;
    }
    std::string UserData(const char* kind, int32_t user) {
        char name[32];
        std::snprintf(name, sizeof name, "/%s%03d.001", kind, user);
        // History lines of this process may still be buffered, and the file is read by its path.
        HistoryFile.Flush();
        return temp.Read(std::string(DataFolder) + name);
    }

    SecondWorkstation second;
};

// The history lines and records of a run through the sample step with these two answers.
constexpr const char* AnnaHistory = "#F7 E1 Q1 2:2 N3 PMP\n#F8 E1 Q2 2:1 N3 PMP\n";
// In each pair the right answer comes first and the chosen one second, so 2:1 is a wrong answer 1
// where 2 was right.
constexpr const char* BenHistory = "#F7 E1 Q1 2:1 N3 PMP\n#F8 E1 Q2 2:2 N3 PMP\n";

TEST_F(TwoWorkstations, TheSameUserIsRefusedTheSecondTimeAndTheFirstSessionLosesNothing) {
    StartUser(1);
    ASSERT_NE(win->Run.RunLog, nullptr);
    Key('2');
    EXPECT_EQ(second.Ask("login 1"), "started=0 boxes=Anna works elsewhere");
    win->BitBtn1->Click();
    Key('1');
    // Asked again after the first session has moved on to question 2, to show that the refusal
    // lasts for the whole run and not only its start.
    EXPECT_EQ(second.Ask("login 1"), "started=0 boxes=Anna works elsewhere");
    win->BitBtn1->Click();
    // The first click leads to question 3, the second past it, which ends the run and frees the
    // user.
    win->BitBtn1->Click();
    ASSERT_EQ(win->Run.RunLog, nullptr) << "the run has ended";

    const UserRecord anna = StoredUser(1);
    EXPECT_EQ(anna.Score, 10);
    EXPECT_EQ(anna.MaxScore, 15);
    EXPECT_EQ(anna.RunState, RunNone);
    EXPECT_EQ(UserData("SCO", 1).size(), UserLog::ScoreFileSize(3));
    EXPECT_EQ(UserData("HST", 1), AnnaHistory);

    EXPECT_EQ(second.Ask("login 1"), "started=1 boxes=Are you Anna?;Welcome") << "free once her run is over";
}

TEST_F(TwoWorkstations, TwoUsersAtOnceKeepTheirOwnAnswers) {
    StartUser(1);
    ASSERT_NE(win->Run.RunLog, nullptr);
    EXPECT_EQ(second.Ask("login 2"), "started=1 boxes=Are you Ben?;Welcome");
    Key('2');
    // Ask returns only after the reply, so the steps of both users alternate in a fixed order. Ben
    // gets 0 for the first question and 5 for the second, Anna the 10 and then 0.
    EXPECT_EQ(second.Ask("answer 1"), "score=0");
    EXPECT_EQ(second.Ask("next"), "ok");
    win->BitBtn1->Click();
    Key('1');
    EXPECT_EQ(second.Ask("answer 2"), "score=5");
    win->BitBtn1->Click();
    EXPECT_EQ(second.Ask("next"), "ok");
    win->BitBtn1->Click();
    EXPECT_EQ(second.Ask("next"), "ok");

    const UserRecord anna = StoredUser(1);
    const UserRecord ben = StoredUser(2);
    EXPECT_EQ(anna.Score, 10);
    EXPECT_EQ(ben.Score, 5);
    EXPECT_EQ(anna.MaxScore, 15);
    EXPECT_EQ(ben.MaxScore, 15);
    EXPECT_EQ(UserData("SCO", 1).size(), UserLog::ScoreFileSize(3));
    EXPECT_EQ(UserData("SCO", 2).size(), UserLog::ScoreFileSize(3));
    EXPECT_EQ(UserData("HST", 1), AnnaHistory);
    EXPECT_EQ(UserData("HST", 2), BenHistory);
}

TEST_F(TwoWorkstations, AWorkstationKilledMidSessionFreesItsUserAtOnce) {
    EXPECT_EQ(second.Ask("login 1"), "started=1 boxes=Are you Anna?;Welcome");
    EXPECT_EQ(second.Ask("answer 2"), "score=10");
    // Nothing is saved at this point, so the score of 10 found below must have reached the disk
    // when the answer was given.
    second.Kill();

    StartUser(1);
    ASSERT_NE(win->Run.RunLog, nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{}) << "her run goes on where the other workstation left it";
    EXPECT_EQ(win->Run.UserRec.Score, 10);
    // The question answered before the kill is not asked again; the run goes on with the next.
    EXPECT_EQ(win->Run.UserRec.Question, 2);
}

// The second workstation: the sample folder of the first, opened as the program would.
class SecondWorkstationSession {
public:
    explicit SecondWorkstationSession(const std::string& root) {
        ui::test::EnsureTestApplication();
        programFolder.emplace(
            root, [](const ui::SystemBoxCall&) { return ui::IDOK; }, orv_test::ProgramFolderScope::Sounds::Swallowed);
        OptionFlags = OPT_NOSCENE;
        rt::SRand(7);
        AppConfig.Set(CfgLanguage, "GB");
        AppConfig.Set(CfgDirectory, "PMP");
        AppConfig.Set(CfgStart, "1");
        AppConfig.Set(CfgRootDir, root.c_str());
        AppProduct = new Product;
        AppProduct->Load();
        CommonMessages = new TMessages("MSG\\GB\\COMMON.MSG", NumericKey);
        MessageKey = static_cast<uint16_t>(NumericKey);
        MakeRecordFiles();
        // Answers each modal form with yes, so a login passes its question without a user, and
        // keeps the captions for the reply. It is set before the forms are made.
        ui::SetModalHook([this](ui::TForm& form) {
            if (auto* box = dynamic_cast<TWinBox*>(&form)) boxes.push_back(box->Label->Caption());
            form.SetModalResult(ui::mrYes);
        });
        WinBox = ui::NewForm<TWinBox>(nullptr);
        UsrList = ui::NewForm<TUsrList>(nullptr);
        win = ui::NewForm<TOrvWin>(nullptr);
        // With the timer off, the session changes only when a command arrives.
        win->Timer->SetEnabled(false);
        UsrList->MainWnd = win->Handle();
    }
    ~SecondWorkstationSession() {
        // The hook holds a pointer to this object and must go first. The folder scope is a member,
        // so it outlives everything freed in this body.
        ui::SetModalHook(nullptr);
        CloseRunWindow(win);
        FreeSessionForms();
        orv_test::FreeProgramObjects();
    }

    std::string Run(const std::string& command) {
        // Each reply lists only the boxes its own command brought up.
        boxes.clear();
        if (command == "hello") return "ready";
        if (command.rfind("login ", 0) == 0) return Login(std::atoi(command.c_str() + 6));
        if (command.rfind("answer ", 0) == 0) {
            // The digit follows the seven characters of "answer " and is passed on as a key press.
            char key = command[7];
            win->FormKeyPress(win, key);
            return "score=" + std::to_string(win->Run.UserRec.Score);
        }
        if (command == "next") {
            win->BitBtn1->Click();
            return "ok";
        }
        return "unknown " + command;
    }

private:
    std::string Login(int32_t user) {
        UsrList->Show();
        for (int i = 0; i < UsrList->ListView->Items()->Count(); ++i) {
            ui::TListItem* item = UsrList->ListView->Items()->Item(i);
            if (item->Data() == user) item->SetSelected(true);
        }
        UsrList->ListView->Click();
        std::string joined;
        for (const std::string& box : boxes) joined += (joined.empty() ? "" : ";") + box;
        // A refused login leaves RunLog null, which gives started=0; captions are joined with
        // semicolons.
        return "started=" + std::to_string(win->Run.RunLog != nullptr ? 1 : 0) + " boxes=" + joined;
    }

    std::optional<orv_test::ProgramFolderScope> programFolder;
    TOrvWin* win = nullptr;
    std::vector<std::string> boxes;
};

TEST(WorkstationProcess, Runs) {
    const char* root = std::getenv(WorkstationVariable);
    // In an ordinary run of all tests the variable is not set, and waiting for input here would
    // hang.
    if (root == nullptr) GTEST_SKIP() << "the second workstation of the tests above";
    SecondWorkstationSession session(root);
    // The loop ends at quit or when the input closes. std::endl is needed for its flush, as output
    // to a pipe is buffered and the other side would wait in vain.
    for (std::string command; std::getline(std::cin, command) && command != "quit";)
        std::cout << ReplyMark << session.Run(command) << std::endl;
}

}  // namespace
