#include "screens/settings/panels/AudioBufferSize_SettingPanelView.h"

#include "engine/audio/iAudioEngine.h"
#include "model/audio/iAudioIO_for_App.h"
#include "model/core/Lumora_Core.h"
#include "model/settings/Lumora_Settings.h"
#include "platform/ui/SegmentedControl.h"

int AudioBufferSize_SettingPanelView::segmentOf(Lumora_Settings& s)
{
    // The size in use where the app plays (a sound server's period may differ from the one asked
    // for, and refuse it), else the one kept.
    std::uint32_t frames = s.audioBufferSize();
    auto model = core();
    Lumora::iAudioEngine* engine = model ? model->audioEngine() : nullptr;
    auto* io = engine ? dynamic_cast<Lumora::iAudioIO_for_App*>(engine->audioIO()) : nullptr;
    if (io != nullptr && io->bufferSize() != 0)
        frames = io->bufferSize();
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] == frames)
            return static_cast<int>(i);
    return Platform::SegmentedControl::noSegment;
}

void AudioBufferSize_SettingPanelView::store(Lumora_Settings& s, int segment)
{
    bool const listed = segment >= 0 && segment < static_cast<int>(sizes.size()) - 1;
    s.setAudioBufferSize(listed ? sizes[static_cast<std::size_t>(segment)] : sizes.back());
}
