/*
 * Shows a one-section table of sync method names, puts a checkmark on the row of the method the
 * audio IO is running, and stores the tapped row's method in the settings. Instances come from
 * make(), which uses a factory registered through setFactory when there is one, and otherwise
 * builds a default controller bound to the core. Selecting a row writes the setting and reloads
 * the table, so every cell's checkmark is read again from the running method.
 */
#include "screens/settings/sync/SyncMethodSelector_VwCtrlr.h"

#include "engine/audio/iAudioEngine.h"
#include "engine/audio/iAudioIO.h"
#include "model/core/Lumora_Core.h"
#include "model/settings/Lumora_Settings.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TableView.h"
#include "screens/settings/sync/SyncMethodNames.h"

#include <mutex>

namespace {

// Guards the registered factory, which setFactory may replace while make reads it.
std::mutex factoryLock;

// A function-local static built on first use; it tests false until setFactory stores a factory.
SyncMethodSelector_VwCtrlr::Factory& registeredFactory()
{
    static SyncMethodSelector_VwCtrlr::Factory factory;
    return factory;
}

} // namespace

std::shared_ptr<SyncMethodSelector_VwCtrlr> SyncMethodSelector_VwCtrlr::make(std::shared_ptr<Lumora_Core> const& core)
{
    // The factory is copied under the lock and called after the lock is released, so a factory
    // that itself calls setFactory or make does not block on the lock.
    Factory factory;
    {
        std::lock_guard guard(factoryLock);
        factory = registeredFactory();
    }
    // A registered factory's result is returned as it is, null included, and the default path is
    // skipped.
    if (factory)
        return factory(core);
    auto selector = std::make_shared<SyncMethodSelector_VwCtrlr>();
    // initWithCore fails only for a null core, so make(nullptr) without a factory answers null.
    if (!selector->initWithCore(core))
        return nullptr;
    return selector;
}

void SyncMethodSelector_VwCtrlr::setFactory(Factory factory)
{
    std::lock_guard guard(factoryLock);
    // Storing a factory that tests false sends make back to the default controller.
    registeredFactory() = std::move(factory);
}

SyncMethodSelector_VwCtrlr::~SyncMethodSelector_VwCtrlr() = default;

bool SyncMethodSelector_VwCtrlr::initWithCore(std::shared_ptr<Lumora_Core> core)
{
    if (!core)
        return false;
    core_ = core;
    return true;
}

void SyncMethodSelector_VwCtrlr::viewDidLoad()
{
    TableViewController::viewDidLoad();
    setTitle("Sync Method");
    // As tall as its rows: the settings popover shrinks to them, so the keys below stay playable.
    double const rows = static_cast<double>(SyncMethodNames::names().size());
    // With three names, the preferred height is three default row heights.
    setPreferredContentSize({0, rows * Platform::TableView::defaultRowHeight});
}

void SyncMethodSelector_VwCtrlr::viewWillAppear(bool animated)
{
    TableViewController::viewWillAppear(animated);
    onCloseAbLinkSettings();
}

int SyncMethodSelector_VwCtrlr::runningSyncMethod() const
{
    // If the core, audio engine or audio IO is missing, the method is 0, so the row that rowOf
    // maps 0 to is checked.
    Lumora::iAudioEngine* engine = core_ ? core_->audioEngine() : nullptr;
    Lumora::iAudioIO* io = engine ? engine->audioIO() : nullptr;
    return io ? static_cast<int>(io->syncMethod()) : 0;
}

void SyncMethodSelector_VwCtrlr::storeMethodOfRow(int row)
{
    // Rows 1 and 2 are stored as methods 1 and 2, and any other row stores 0. core_ is used
    // unchecked, so initWithCore must have succeeded.
    if (auto settings = core_->settings())
        settings->setSyncMethod(row == 1 || row == 2 ? static_cast<std::uint32_t>(row) : 0u);
}

int SyncMethodSelector_VwCtrlr::numberOfRowsInSection(Platform::TableView*, int)
{
    return static_cast<int>(SyncMethodNames::names().size());
}

std::shared_ptr<Platform::TableViewCell> SyncMethodSelector_VwCtrlr::cellForRowAtIndexPath(Platform::TableView* tableView,
                                                                                          Platform::IndexPath indexPath)
{
    auto cell = tableView->dequeueReusableCellWithIdentifier(cellIdentifier);
    if (!cell)
        cell = std::make_shared<Platform::TableViewCell>(Platform::TableViewCell::Style::Default, cellIdentifier);
    cell->textLabel()->setFont(Platform::Font::systemFont(fontSize));
    std::vector<std::string> const names = SyncMethodNames::names();
    int const row = indexPath.row;
    // A row outside the names gets empty text instead of an out-of-range read.
    cell->textLabel()->setText(row >= 0 && row < static_cast<int>(names.size()) ? names[row] : std::string());
    // The checkmark follows the method the audio IO runs, not the stored setting, so it moves only
    // once the IO reports the new method.
    bool const checked = row == SyncMethodNames::rowOf(runningSyncMethod());
    cell->setAccessoryType(checked ? Platform::TableViewCell::AccessoryType::Checkmark
                                   : Platform::TableViewCell::AccessoryType::None);
    return cell;
}

void SyncMethodSelector_VwCtrlr::didSelectRowAtIndexPath(Platform::TableView* tableView, Platform::IndexPath indexPath)
{
    storeMethodOfRow(indexPath.row);
    tableView->reloadData();
}
