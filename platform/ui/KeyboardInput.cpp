/*
 * Routes a window's keyboard to its screens. Text edits and caret moves reach the focused field
 * only while that field is enabled. Return and Escape choose an action of the alert at the front
 * of the presentation chain. The Alt state is one flag shared by the whole process. touchedView
 * must be called as touches land so that the focus follows them, and because the focus is held
 * weakly, a field that goes away simply stops getting keys.
 */
#include "platform/ui/KeyboardInput.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <atomic>
#include <string>

namespace Platform {

namespace {

// Shared by every instance, which is why isAltDown can be static; atomic so reads and the exchange
// in setAltDown never tear.
std::atomic<bool> altDown{false};

// A view counts only when it sits in this very window and neither it nor any ancestor is hidden.
bool onScreenIn(View const& view, Window const& window)
{
    if (view.window() != &window)
        return false;
    for (View const* v = &view; v; v = v->superview())
        if (v->isHidden())
            return false;
    return true;
}

} // namespace

AlertController* KeyboardInput::frontAlert() const
{
    ViewController* top = window_.rootViewController();
    if (!top)
        return nullptr;
    // Follows presentations to the topmost controller; only that one may answer Return and Escape.
    while (top->presentedViewController())
        top = top->presentedViewController();
    return dynamic_cast<AlertController*>(top);
}

TextField* KeyboardInput::focusedField() const
{
    // The last-touched field wins while it is still on screen; otherwise the first visible field
    // of the front alert takes the keys.
    if (auto field = focused_.lock(); field && onScreenIn(*field, window_))
        return field.get();
    if (AlertController* alert = frontAlert())
        for (auto const& field : alert->textFields())
            if (onScreenIn(*field, window_))
                return field.get();
    return nullptr;
}

void KeyboardInput::touchedView(View* view)
{
    if (auto* field = dynamic_cast<TextField*>(view))
        focused_ = std::static_pointer_cast<TextField>(field->shared_from_this());
}

void KeyboardInput::insertText(std::string_view utf8)
{
    std::string printable;
    // Bytes below 0x20 and DEL are dropped, while bytes from 0x80 pass untouched, so multi-byte
    // UTF-8 sequences stay whole.
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            printable += c;
    if (TextField* field = editableField(); field && !printable.empty())
        field->insertText(printable);
}

void KeyboardInput::deleteBackward()
{
    if (TextField* field = editableField())
        field->deleteBackward();
}

void KeyboardInput::deleteForward()
{
    if (TextField* field = editableField())
        field->deleteForward();
}

void KeyboardInput::moveCaret(TextField::CaretMove move)
{
    if (TextField* field = editableField())
        field->moveCaret(move);
}

void KeyboardInput::selectAll()
{
    if (TextField* field = editableField())
        field->selectAll();
}

TextField* KeyboardInput::editableField() const
{
    TextField* field = focusedField();
    return field && field->isEnabled() ? field : nullptr;
}

bool KeyboardInput::enter()
{
    AlertController* alert = frontAlert();
    if (!alert)
        return false;
    auto const& actions = alert->actions();
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (actions[i]->style() == AlertAction::Style::Default)
            return alert->chooseAction(i);
    return false;
}

bool KeyboardInput::escape()
{
    AlertController* alert = frontAlert();
    if (!alert)
        return false;
    auto const& actions = alert->actions();
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (actions[i]->style() == AlertAction::Style::Cancel)
            return alert->chooseAction(i);
    return false;
}

void KeyboardInput::setAltDown(bool down)
{
    // exchange stores and compares in one step, so only a real change posts the notification.
    if (altDown.exchange(down) == down)
        return;
    NotificationCenter::defaultCenter().post(Notification{kAltKeyDidChangeNotification, nullptr, {}});
}

bool KeyboardInput::isAltDown()
{
    return altDown.load();
}

} // namespace Platform
