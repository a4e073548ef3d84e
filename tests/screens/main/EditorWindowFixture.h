#pragma once

// The editor in a real X11 window, played by the test's own client through XTest: the fixture the
// window tests share. It brings in Xlib's headers, so it comes after the project's.

#include "screens/main/EditorWindowSupport.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/x11/X11WindowHost.h"
#include "screens/browser/Lumora_PrstDocFileBrwsVwCtrlr.h"
#include "screens/main/Lumora_SynthFrmwrk_EdtrFrmVw.h"

#include "platform/ui/support/X11TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace EditorWindowSupport {

class EditorInWindow : public ::testing::Test {
protected:
    // The editor of `program` at 1024 x 768 points, shown in a top-level window of its own (the
    // app) or, `inAnotherClientsWindow`, in a child of a window another client made (the plug-in's
    // editor inside its host). The test's SetUp names REQUIRE_X_DISPLAY before it: the build gives
    // the display's lock to the tests whose source names it.
    void open(MainScreenTest::Program program, char const* title, bool inAnotherClientsWindow = false)
    {
        rig = std::make_unique<MainScreenTest::Rig>(program, Platform::Rect(0, 0, 1024, 768));
        rig->show();
        rig->tick();
        Platform::X11WindowHost::Options options;
        options.scale = 1;
        options.title = title;
        if (inAnotherClientsWindow) {
            hostWindow = XCreateSimpleWindow(user.display(), DefaultRootWindow(user.display()), 0, 0, 1024, 768, 0, 0, 0);
            XMapWindow(user.display(), hostWindow);
            XSync(user.display(), False);
            options.parent = hostWindow;
        }
        host = std::make_unique<Platform::X11WindowHost>(rig->window, options, Platform::RunLoop::main());
        ASSERT_TRUE(host->isOpen()) << host->error();
        ASSERT_TRUE(XTestSupport::pumpUntil([&] { return host->framesDrawn() > 0; }));
    }

    void TearDown() override
    {
        host.reset();
        rig.reset();
        if (hostWindow)
            XDestroyWindow(user.display(), hostWindow);
        if (user.display())
            XSync(user.display(), False);
    }

    // The middle of a view, in window pixels.
    Platform::Point centre(Platform::View* view)
    {
        return view->convertPointToWindow({view->bounds().midX(), view->bounds().midY()});
    }

    void click(Platform::View* view)
    {
        Platform::Point const p = centre(view);
        user.click(host->windowId(), p.x, p.y);
    }

    // Keys go to the editor's window.
    void focus()
    {
        XSetInputFocus(user.display(), host->windowId(), RevertToParent, CurrentTime);
        XSync(user.display(), False);
    }

    // Takes the sound browser's folder to the top of the user's sounds; false where it has none.
    bool enterUserSounds()
    {
        auto& sounds = rig->sounds();
        while (sounds.canChangeDirectoryToParentDirectory())
            sounds.changeDirectoryToParentDirectory();
        return sounds.changeDirectoryToSubDirectory("User");
    }

    // The browser, opened by a click on the sound's name; null where it did not open.
    Lumora_PrstDocFileBrwsVwCtrlr* openBrowser()
    {
        click(rig->screen->edtrFrmVw()->btnSoundPresetName);
        Lumora_PrstDocFileBrwsVwCtrlr* browser = nullptr;
        EXPECT_TRUE(XTestSupport::pumpUntil([&] {
            browser = dynamic_cast<Lumora_PrstDocFileBrwsVwCtrlr*>(rig->screen->presentedViewController());
            return browser != nullptr;
        }));
        return browser;
    }

    // The prompt a click on the browser's function button `button` opens; null where none opened.
    Platform::AlertController* openPrompt(Lumora_PrstDocFileBrwsVwCtrlr* browser, int button)
    {
        // A moment for the browser to come in before it is clicked.
        XTestSupport::pumpFor(0.05);
        click(browser->btnFn(button));
        Platform::AlertController* prompt = nullptr;
        EXPECT_TRUE(XTestSupport::pumpUntil([&] {
            prompt = dynamic_cast<Platform::AlertController*>(browser->presentedViewController());
            return prompt != nullptr;
        }));
        return prompt;
    }

    std::unique_ptr<MainScreenTest::Rig> rig;
    std::unique_ptr<Platform::X11WindowHost> host;
    XTestSupport::User user;
    ::Window hostWindow = 0;
};

} // namespace EditorWindowSupport
