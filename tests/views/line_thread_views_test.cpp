// The windows at work while the line is answered on its own thread: the
// PC program writes and reads back without pause while multi-screen windows
// of 32767 rows open and close and a device view comes and goes.  Every
// reply comes and is right, and the windows end up showing what the line
// wrote.  (Under the thread sanitizer this is the test that walks the
// window thread's work done without the state lock.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "app/app_core.h"
#include "app/compose.h"
#include "core/line_threads.h"
#include "link/framing.h"
#include "pc_port.h"
#include "test_support.h"
#include "views/flex_grid.h"
#include "views/grid_model.h"
#include "views/view_factory.h"
#include "views/view_manager.h"

namespace omb {
namespace {

void spinUntil(const std::function<bool()>& done, int limitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done() && std::chrono::steady_clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

std::string hex4(int v) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (int shift = 12; shift >= 0; shift -= 4) s += digits[(v >> shift) & 15];
  return s;
}

TEST(LineOnItsOwnThreadViews, ThePcProgramIsAnsweredRightWhileLargeWindowsOpenAndClose) {
  test::TempDir dir;
  test::writeFile(dir.file("Init.ini"), test::readFile(OMBRISAL_SOURCE_DIR "/resources/Init.ini"));
  RecordingPresenter presenter;
  SystemClock clock;
  AppCore core(presenter, clock, dir.str() + "/");
  ASSERT_TRUE(core.startUp());
  core.answerOnOwnThread();
  {
    ViewManager views(viewHostOf(core), nullptr);
    views.factory = createSingleView;
    views.multiFactory = createMultiView;
    {
      const StateHold acting;  // outside the event loop, as the program's start
      core.settings.multiPageTable[kD] = 32767;
      core.line.setTarget("pty:" + dir.file("com"));
      core.link.config.sum = CheckState::Unchecked;
      core.pc.mnuCommPortNo = {PortMenuEntry{"COM 1", "1", true}};
      core.pc.hscWait = 2;
      core.pc.subDsp_CommSet();
      core.pc.cmdPOpen_Click();
      ASSERT_TRUE(core.line.isOpen());
    }
    test::PcPort pc(dir.file("com"));
    ASSERT_TRUE(pc.ok());

    // The window's work, on its own thread's timers.
    std::atomic<int> round{0};
    QTimer busy;
    QObject::connect(&busy, &QTimer::timeout, [&] {
      views.mnuAllClr();
      views.openMultiView(kD + 1);
      views.toolbarSingleView(kD);  // open, then closed the next round
      ++round;
    });
    busy.start(20);

    // At least 60 writes, and on until the windows have come and gone a
    // few times (a slow machine opens them more slowly).
    constexpr int kWrites = 60, kRounds = 5, kMostWrites = 3000;
    std::atomic<int> wrong{0}, answered{0};
    std::atomic<bool> finished{false};
    std::thread pcProgram([&] {
      for (int i = 1; i <= kMostWrites && (i <= kWrites || round < kRounds); ++i) {
        pc.send(std::string(1, ENQ) + "00FFWW0D000001" + hex4(i));
        if (pc.receive(5, 2000) != std::string(1, ACK) + "00FF") ++wrong;
        pc.send(std::string(1, ENQ) + "00FFWR0D000001");
        if (pc.receive(10, 2000) != std::string(1, STX) + "00FF" + hex4(i) + std::string(1, ETX)) ++wrong;
        ++answered;
      }
      finished = true;
    });
    spinUntil([&] { return finished.load(); }, 20000);
    pcProgram.join();
    busy.stop();
    const int writes = answered.load();
    EXPECT_GE(writes, kWrites);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GE(round.load(), kRounds) << "the windows opened and closed while the PC program wrote";

    // What the line wrote reaches the window open now.
    spinUntil([] { return false; }, 100);
    const StateHold acting;
    ASSERT_EQ(views.multiViews.size(), 1u);
    auto* grid = views.multiViews[0]->findChild<FlexGrid*>();
    ASSERT_NE(grid, nullptr);
    const QString shown = grid->model()->index(0, 1).data().toString();
    EXPECT_EQ(shown, QString::number(writes));
    views.mnuAllClr();
    core.pc.cmdPClose_Click();
  }
}

}  // namespace
}  // namespace omb
