#include "platform/ui/BluetoothMidiCentralViewController.h"

#include "platform/ui/Label.h"

namespace Platform {

void BluetoothMidiCentralViewController::viewDidLoad()
{
    // Short enough for a popover's bar, whose title keeps clear of the back button on both sides.
    setTitle("Bluetooth MIDI");
    View* root = view();
    root->setBackgroundColor(Color::whiteColor());
    // The root is made at the default size and only later fitted to its page, so the message
    // stretches with it rather than keeping the default width.
    auto label = std::make_shared<Label>(Rect(20, 20, root->bounds().width() - 40, 44));
    label->setAutoresizingMask(Autoresizing::FlexibleWidth);
    label->setText(message);
    label->setTextColor(Color::grayColor());
    label->setTextAlignment(TextAlignment::Center);
    root->addSubview(label);
}

} // namespace Platform
