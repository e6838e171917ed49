// The Fill Cache and Flush Cache dialogs: what they show for the exchange record, what OK and
// Cancel give back, and a fill and a flush run from the Cache rollout's buttons.
#include <string>

#include "host/core/Host.h"
#include "plugin/CacheCommands.h"
#include "registry/HolderAccess.h"
#include "tests/ui/RolloutFixture.h"
#include "ui/FrameInfo.h"

namespace {

using qs_test::TestObject;

// Runs the dialog against the host's main window and, in the last test, against an object's Cache
// rollout.
class FillFlushDialog : public qs_test::RolloutTest {
protected:
    // Only endFrame and the two flags are set, so every other field keeps its default; the tests
    // rely on those defaults to check that Cancel changes nothing.
    static FillFlushExchange Record(bool fill, int endFrame, bool subframes) {
        FillFlushExchange r;
        r.endFrame = endFrame;
        r.hasSubframes = subframes ? 1 : 0;
        r.isFill = fill ? 1 : 0;
        return r;
    }
    // One character per cache entry in index order, '1' where the entry holds data; for example,
    // "0011100000" means that only entries 2, 3 and 4 hold.
    static std::string Held(CacheHolder& cache) {
        std::string s;
        for (int i = 0; i < holder::EntryCount(cache); ++i)
            s += cache.EntryAt(i).Holds() ? '1' : '0';
        return s;
    }
};

TEST_F(FillFlushDialog, OpensWithTheRecordsChoiceAndLimits) {
    // All four combinations of fill or flush with subframes present or absent; the captions and
    // control labels depend only on fill.
    const struct {
        bool fill;
        bool subframes;
        const wchar_t* caption;
        const wchar_t* frames;
        const wchar_t* subframeControl;
    } cases[] = {
        {true, true, L"Fill Cache", L"Only Frames:", L"Include Subframes"},
        {true, false, L"Fill Cache", L"Only Frames:", L"Include Subframes"},
        {false, true, L"Flush Cache", L"All but frames:", L"Only subframes"},
        {false, false, L"Flush Cache", L"All but frames:", L"Only subframes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fill << c.subframes);
        FillFlushExchange record = Record(c.fill, 9, c.subframes);
        // A copy of the record, compared after Cancel to prove that the dialog wrote nothing back.
        const FillFlushExchange before = record;
        // The queued answer runs while the dialog is open. It checks the defaults: Entire Cache
        // selected, both spinners limited to 0 through endFrame (9), with start at 0 and end at 9.
        hostcore::QueueDialogAnswer([&](HWND d) {
            EXPECT_EQ(hostcore::CaptionOf(d), c.caption);
            EXPECT_EQ(GetParent(d), host().MainWindow());
            EXPECT_TRUE(hostcore::ControlChecked(d, IDC_ENTIRE_CACHE));
            EXPECT_FALSE(hostcore::ControlChecked(d, IDC_FRAMES));
            EXPECT_FALSE(hostcore::ControlChecked(d, IDC_SUBFRAMES));
            EXPECT_EQ(hostcore::ControlText(d, IDC_FRAMES), c.frames);
            EXPECT_EQ(hostcore::ControlText(d, IDC_SUBFRAMES), c.subframeControl);
            // The subframe control is enabled only when the record says the cache has subframes.
            EXPECT_EQ(hostcore::ControlEnabled(d, IDC_SUBFRAMES), c.subframes);
            for (int spinner : {IDC_START_SPINNER, IDC_END_SPINNER}) {
                EXPECT_EQ(hostcore::SpinnerMin(d, spinner), 0.0f);
                EXPECT_EQ(hostcore::SpinnerMax(d, spinner), 9.0f);
            }
            EXPECT_EQ(hostcore::SpinnerValue(d, IDC_START_SPINNER), 0.0f);
            EXPECT_EQ(hostcore::SpinnerValue(d, IDC_END_SPINNER), 9.0f);
            EXPECT_EQ(hostcore::ControlText(d, IDC_START_EDIT), L"0");
            EXPECT_EQ(hostcore::ControlText(d, IDC_END_EDIT), L"9");
            // Cancel gives nothing back.
            hostcore::PressButton(d, IDC_FRAMES);
            hostcore::SetSpinner(d, IDC_START_SPINNER, 3);
            hostcore::PressButton(d, IDC_CANCEL);
        });
        EXPECT_EQ(OpenFillFlushDialog(host().MainWindow(), record), 0);
        // No answers left pending shows that the dialog really opened and used the queued answer.
        EXPECT_EQ(hostcore::PendingDialogAnswers(), 0);
        EXPECT_EQ(record.mode, before.mode);
        EXPECT_EQ(record.startFrame, before.startFrame);
    }
}

TEST_F(FillFlushDialog, OkGivesBackTheUsersChoice) {
    FillFlushExchange fill = Record(true, 9, true);
    hostcore::QueueDialogAnswer([](HWND d) {
        hostcore::PressButton(d, IDC_FRAMES);
        hostcore::SetSpinner(d, IDC_START_SPINNER, 2);
        // A value above the limit is clamped, so endFrame comes back as 9 rather than 99.
        hostcore::SetSpinner(d, IDC_END_SPINNER, 99);  // held to the last frame
        hostcore::PressButton(d, IDC_SUBFRAMES);
        hostcore::PressButton(d, IDC_OK);
    });
    EXPECT_EQ(OpenFillFlushDialog(host().MainWindow(), fill), 1);
    EXPECT_EQ(fill.mode, FillFlushExchange::kRange);
    EXPECT_EQ(fill.startFrame, 2);
    // The stored endFrame of 9 reflects the clamp applied by the spinner.
    EXPECT_EQ(fill.endFrame, 9);
    EXPECT_EQ(fill.includeSubframes, 1);

    FillFlushExchange flush = Record(false, 9, true);
    hostcore::QueueDialogAnswer([](HWND d) {
        // In a flush, the subframe control selects the kSubframesOnly mode and leaves
        // includeSubframes at 0, whereas in a fill it sets includeSubframes.
        hostcore::PressButton(d, IDC_SUBFRAMES);
        hostcore::PressButton(d, IDC_OK);
    });
    EXPECT_EQ(OpenFillFlushDialog(host().MainWindow(), flush), 1);
    EXPECT_EQ(flush.mode, FillFlushExchange::kSubframesOnly);
    EXPECT_EQ(flush.includeSubframes, 0);

    // ESC is Cancel.
    FillFlushExchange escaped = Record(false, 9, false);
    // Escape returns 0, just as Cancel does.
    hostcore::QueueDialogAnswer([](HWND d) { hostcore::PressEscape(d); });
    EXPECT_EQ(OpenFillFlushDialog(host().MainWindow(), escaped), 0);
}

TEST_F(FillFlushDialog, TheRolloutsButtonsFillAndFlushWhatTheUserChose) {
    TestObject o;
    ASSERT_EQ(LoadInto(o, WriteCache(L"fill.hmf", 5, 2)), 1);
    qs_test::Editing editing(o);
    const HWND rollout = Window(IDD_CACHE);
    hostcore::QueueDialogAnswer([](HWND d) {
        // The end spinner's limit comes from the loaded cache, 4 here, not from any record that
        // the test builds.
        EXPECT_EQ(hostcore::SpinnerMax(d, IDC_END_SPINNER), 4.0f);
        hostcore::PressButton(d, IDC_FRAMES);
        hostcore::SetSpinner(d, IDC_START_SPINNER, 1);
        hostcore::SetSpinner(d, IDC_END_SPINNER, 2);
        hostcore::PressButton(d, IDC_SUBFRAMES);
        hostcore::PressButton(d, IDC_OK);
    });
    // Filling frames 1 to 2 with subframes included leaves entries 2, 3 and 4 holding, and the
    // memory text is rebuilt from the cache.
    ASSERT_TRUE(hostcore::PressButton(rollout, IDC_FILL_CACHE));
    EXPECT_EQ(Held(*o.Cache()), "0011100000");
    EXPECT_EQ(Text(IDD_CACHE, IDC_MEMORY), BuildMemoryText(o.Cache()));
    EXPECT_GT(holder::LoadedMemory(*o.Cache()), 0u);

    hostcore::QueueDialogAnswer([](HWND d) {
        hostcore::PressButton(d, IDC_SUBFRAMES);
        hostcore::PressButton(d, IDC_OK);
    });
    ASSERT_TRUE(hostcore::PressButton(rollout, IDC_FLUSH_CACHE));
    // Flushing only subframes releases entry 3 and keeps entries 2 and 4.
    EXPECT_EQ(Held(*o.Cache()), "0010100000");
}

}  // namespace
