/*
 * Controls the micro-tuning editor. initWithCore registers the editor nibs and loads the editor
 * nib, whose builder passes back the scroll view and row container through connectOutlets. Before
 * each appearance, every key row in the container gets the core and refreshes, and the scroll
 * content is sized to the container. The header's documents button pushes a browser over the synth
 * engine's micro-tuning document file manager onto the owner's navigation stack, or onto the
 * editor's own when there is no owner.
 */
#include "screens/tuning/MicroTuningEditorVwCtrlr.h"

#include "engine/synth/iSynthAudioEngine.h"
#include "model/core/Lumora_Core.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "screens/browser/Lumora_PrstDocFileBrwsVwCtrlr.h"
#include "screens/tuning/MicroTuningEditorKeyVw.h"
#include "screens/tuning/MicroTuningEditorNibs.h"

std::shared_ptr<MicroTuningEditorVwCtrlr> MicroTuningEditorVwCtrlr::create(std::shared_ptr<Lumora_Core> core,
                                                                           Platform::ViewController* owner)
{
    auto editor = std::make_shared<MicroTuningEditorVwCtrlr>();
    // Fails when the nib cannot be loaded, and the caller then gets null.
    if (!editor->initWithCore(std::move(core), owner))
        return nullptr;
    return editor;
}

bool MicroTuningEditorVwCtrlr::initWithCore(std::shared_ptr<Lumora_Core> core, Platform::ViewController* owner)
{
    // Registers the builders before the nib is loaded by name, so that nibName has a builder.
    registerMicroTuningEditorNibs();
    if (!initWithNibName(nibName, Platform::Bundle::main()))
        return false;
    core_ = core;
    owner_.reset(owner);
    return true;
}

void MicroTuningEditorVwCtrlr::connectOutlets(Outlets const& outlets)
{
    keyViewScrollVw_.reset(outlets.keyViewScrollVw);
    keyViewContainerVw_.reset(outlets.keyViewContainerVw);
}

Lumora::iSynthAudioEngine* MicroTuningEditorVwCtrlr::synthAudioEngine() const
{
    // Null when there is no core or its engine is not an iSynthAudioEngine; the documents button
    // then does nothing.
    return core_ ? dynamic_cast<Lumora::iSynthAudioEngine*>(core_->audioEngine()) : nullptr;
}

void MicroTuningEditorVwCtrlr::viewWillAppear(bool animated)
{
    if (Platform::View* container = keyViewContainerVw_.get()) {
        for (auto const& subview : container->subviews()) {
            if (auto* key = dynamic_cast<MicroTuningEditorKeyVw*>(subview.get())) {
                key->setCore(core_.lock());
                // Each row is refreshed on every appearance, so the values it shows are read again
                // from the core.
                key->updateUI();
            }
        }
        if (Platform::ScrollView* scroll = keyViewScrollVw_.get())
            scroll->setContentSize(container->frame().size);
    }
    ViewController::viewWillAppear(animated);
}

void MicroTuningEditorVwCtrlr::actionShowFileMng(Platform::Control*)
{
    Lumora::iSynthAudioEngine* synth = synthAudioEngine();
    if (!synth)
        return;
    auto browser = Lumora_PrstDocFileBrwsVwCtrlr::create(synth->microtuningDocumentFileManager(), core_->isPlugin(),
                                                         false);
    if (!browser)
        return;
    browser->setEdgesForExtendedLayout(0);
    // The browser's two toolbar rows and a few documents; a longer list scrolls. Pushed in the
    // settings popover, it leaves the keys below the popover free.
    constexpr double rowHeight = Platform::TableView::defaultRowHeight;
    constexpr double shownDocuments = 5;
    // Seven default row heights: two for the toolbar rows and five for documents.
    browser->setPreferredContentSize({0, (2 + shownDocuments) * rowHeight});
    // The owner's stack is the one this editor is on; without an owner, the editor's own.
    Platform::ViewController* owner = owner_.get();
    Platform::NavigationController* navigation = owner ? owner->navigationController() : navigationController();
    // If no stack is found, the browser is created but not shown.
    if (navigation)
        navigation->pushViewController(browser, true);
}
