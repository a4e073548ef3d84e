#pragma once

#include "platform/ui/View.h"

#include <string>
#include <vector>

class Lumora_CmndButton;
class Lumora_SynthFrmwrk_EdtrVw;
namespace Platform {
class Button;
class ImageView;
class LayoutConstraint;
class ScrollView;
} // namespace Platform

// The editor frame: a header with the title image, the preset name and its previous and next
// buttons and the arpeggiator, MIDI-mapping and config buttons, above a scroll view in which the
// editor surface is shown scaled. A surface that shows all its panels at once (the pad's) is
// fitted whole into the scroll view, however the window is shaped; a compact one (the phone's,
// the pad plug-in's), made to scroll sideways, is fitted to the height. Made by the interface
// file "SynthFrmwrk_EditorFrm"; the outlets are views of its own tree, held without ownership.
class Lumora_SynthFrmwrk_EdtrFrmVw : public Platform::View {
public:
    // The header's height at its design scale; the scroll view takes the rest.
    static constexpr double headerHeight = 44;
    // Below this width the title image is hidden; from it on it shows (whole, scaled down, or its
    // mark alone, as the room beside the preset name's least width allows).
    static constexpr double minimumWidthForHeaderImage = 460;

    explicit Lumora_SynthFrmwrk_EdtrFrmVw(Platform::Rect frame = {});

    void awakeFromNib() override;
    void layoutSubviews() override;

    // The frame's height that shows its surface at its fit for a frame of this width and no
    // taller: the header and a whole surface fitted to the width, or a compact one at its design
    // height. 0 without a surface.
    double heightShowingSurface(double width) const;
    // The scale the header is shown at in a frame of this size: where the frame shows the header
    // and the surface whole above their design size, they grow together, so the logo, the preset
    // name and the buttons keep in proportion with the panels below; never below 1, so they stay
    // a finger's size.
    double headerScale(Platform::Size frameSize) const;

    // A compact surface scrolls sideways: the phone's, and the pad's made for the plug-in.
    static bool scrollsSideways(Lumora_SynthFrmwrk_EdtrVw const& surface);

    // The preset name shown as the title of the preset-name button in every state.
    void setSoundPresetName(std::string const& name);
    // Marks the MIDI-mapping button and, while mapping is shown, locks the preset, arpeggiator and
    // config buttons so that a touch meant for learning cannot change the sound or open a popover.
    void showMidiMappingMode(bool shown);

    bool isPlugin() const { return isPlugin_; }
    void setIsPlugin(bool plugin) { isPlugin_ = plugin; }
    bool initialLayouted() const { return initialLayouted_; }
    void setInitialLayouted(bool done) { initialLayouted_ = done; }

    // Outlets.
    Platform::View* headerView = nullptr;
    Platform::ImageView* headerImgVw = nullptr;
    Platform::Button* btnSoundPresetName = nullptr;
    Lumora_CmndButton* btnSoundPresetPrev = nullptr;
    Lumora_CmndButton* btnSoundPresetNext = nullptr;
    Lumora_CmndButton* btnArpeggiator = nullptr;
    Lumora_CmndButton* btnMidiMapping = nullptr;
    Lumora_CmndButton* btnConfig = nullptr;
    // Not an outlet of the frame's class: the strip popup's button, which the files add where
    // the main view has no strip.
    Lumora_CmndButton* btnCommonParam = nullptr;
    Platform::ScrollView* edtrCntnrScrlVw = nullptr;
    Platform::LayoutConstraint* constraintforHeaderLeft = nullptr;
    Platform::LayoutConstraint* constraintforHeaderRight = nullptr;

protected:
    // The header's buttons at its right end, from the outermost inwards.
    virtual std::vector<Platform::View*> rightHeaderButtons() const;
    // Places the header and its buttons and the scroll view (no constraint solver does).
    void placeParts();
    // The header's side insets once, from the safe area of the first layout.
    void applyHeaderInsets();
    // Scales the surface into the scroll view by the frame's mode.
    void fitEditorSurface();
    // The surface in the scroll view, null when there is none.
    Lumora_SynthFrmwrk_EdtrVw* editorSurface() const;

private:
    // Places the title image at `left` in the room it has (its gap to the arrows included) and
    // answers the width it shows at, 0 where even its mark does not fit.
    double placeTitleImage(double left, double room);

    bool isPlugin_ = false;
    bool initialLayouted_ = false;
};
