#include <gtest/gtest.h>

#include "host/Debug.h"
#include "host/Interface.h"
#include "host/Listener.h"
#include "host/MessageBox.h"
#include "host/MessageFilter.h"
#include "tests/support/TestHost.h"

using qs_test::HostTest;

TEST_F(HostTest, FrameRateGivesTicksPerFrame) {
    EXPECT_EQ(GetFrameRate(), 30);
    // 160 ticks at 30 frames a second and 192 at 25 both make 4800 ticks a second, so ticks per
    // frame follow the frame rate.
    EXPECT_EQ(GetTicksPerFrame(), 160);
    host().SetFrameRate(25);
    EXPECT_EQ(GetTicksPerFrame(), 192);
}

TEST_F(HostTest, RecordsListenerLogDebugAndPrompts) {
    the_listener->edit_stream->printf(L"Quillstream: Can't retrieve frame %d (%s)\n", 3,
                                      std::wstring(L"a\u00e9.hmf"));
    EXPECT_EQ(host().ListenerText(), L"Quillstream: Can't retrieve frame 3 (a\u00e9.hmf)\n");
    GetCOREInterface()->Log()->LogEntry(SYSLOG_ERROR, true, L"T", L"x %s", std::wstring(L"y"));
    ASSERT_EQ(host().LogRecords().size(), 1u);
    EXPECT_EQ(host().LogRecords()[0].text, L"x y");
    DebugPrint(L"n=%d\n", 4);
    EXPECT_EQ(host().DebugText(), L"n=4\n");
    GetCOREInterface()->PushPrompt(L"a");
    GetCOREInterface()->ReplacePrompt(L"b");
    EXPECT_EQ(host().PromptStack().back(), L"b");
    GetCOREInterface()->PopPrompt();
    EXPECT_TRUE(host().PromptStack().empty());
}

TEST_F(HostTest, MessageBoxesTakeQueuedAnswers) {
    host().QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBox(nullptr, L"q", L"c", MB_YESNO), IDNO);
    // With the one queued answer used up, this OK box returns IDOK.
    EXPECT_EQ(MessageBox(nullptr, L"r", L"c", MB_OK), IDOK);
    ASSERT_EQ(host().MessageBoxes().size(), 2u);
    EXPECT_EQ(host().MessageBoxes()[0].text, L"q");
}

TEST_F(HostTest, EscPressIsSeenByTheNamedRun) {
    MaxSDK::WindowsMessageFilter filter;
    // The press is arranged so that the first run does not see it and the second run does.
    host().PressEscAfter(2);
    filter.RunNow();
    EXPECT_FALSE(filter.Aborted());
    filter.RunNow();
    EXPECT_TRUE(filter.Aborted());
}
