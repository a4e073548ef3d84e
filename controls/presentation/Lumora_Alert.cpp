/*
 * Builds and presents platform alerts of three kinds: one with only OK, one with Cancel and OK,
 * and one with Cancel, OK and a single text field. Each function returns without showing anything
 * when it has no view controller to present from. The caller's handlers, which take nothing or
 * take the field's text, are wrapped into the action handler the platform calls with the tapped
 * action. An empty handler becomes a null action handler, so that button calls none of the
 * caller's code.
 */
#include "controls/presentation/Lumora_Alert.h"

#include "platform/ui/AlertController.h"

using Platform::AlertAction;
using Platform::AlertController;

namespace {

// Adapts a handler that takes no arguments to the action handler's signature by ignoring the
// action pointer. The handler is moved into the closure, so the closure owns it.
AlertAction::Handler plain(Lumora_Alert::Handler handler)
{
    // An empty handler maps to nullptr, not to a closure; invoking an empty std::function would
    // throw std::bad_function_call.
    if (!handler)
        return nullptr;
    return [handler = std::move(handler)](AlertAction*) { handler(); };
}

} // namespace

void Lumora_Alert::showAlertWithTitle(std::string const& title, std::string const& message, Handler okHandler,
                                      Platform::ViewController* viewController)
{
    if (!viewController)
        return;
    auto alert = AlertController::alertControllerWithTitle(title, message, AlertController::Style::Alert);
    alert->addAction(AlertAction::actionWithTitle("OK", AlertAction::Style::Default, plain(std::move(okHandler))));
    viewController->presentViewController(alert, true);
}

void Lumora_Alert::showAlertWithTitle(std::string const& title, std::string const& message, Handler okHandler,
                                      Handler cancelHandler, Platform::ViewController* viewController)
{
    if (!viewController)
        return;
    auto alert = AlertController::alertControllerWithTitle(title, message, AlertController::Style::Alert);
    // Cancel is added before OK in both two-button alerts, and it carries the Cancel style.
    alert->addAction(AlertAction::actionWithTitle("Cancel", AlertAction::Style::Cancel, plain(std::move(cancelHandler))));
    alert->addAction(AlertAction::actionWithTitle("OK", AlertAction::Style::Default, plain(std::move(okHandler))));
    viewController->presentViewController(alert, true);
}

void Lumora_Alert::showTextInputAlertWithTitle(std::string const& title, std::string const& message,
                                               std::string const& defaultText, TextHandler okHandler,
                                               TextHandler cancelHandler, Platform::ViewController* viewController)
{
    if (!viewController)
        return;
    auto alert = AlertController::alertControllerWithTitle(title, message, AlertController::Style::Alert);
    // The field is read back right after this call through textFields().front(), so this call must
    // leave exactly one text field on the alert.
    alert->addTextFieldWithConfigurationHandler([&](Platform::TextField* field) {
        field->setText(defaultText);
        // Selected, so that typing replaces the offered name, as desktop prompts do.
        field->selectAll();
        field->setClearButtonMode(Platform::TextField::ViewMode::WhileEditing);
        field->setKeyboardType(Platform::TextField::KeyboardType::AsciiCapable);
    });
    // The handlers hold the field, not the alert, so the alert's actions do not keep it alive.
    auto field = alert->textFields().front();
    auto withText = [field](TextHandler handler) -> AlertAction::Handler {
        if (!handler)
            return nullptr;
        // The text is read when the button is tapped. The handler therefore gets what the user
        // typed, or defaultText if it was left unchanged.
        return [field, handler = std::move(handler)](AlertAction*) { handler(field->text()); };
    };
    alert->addAction(AlertAction::actionWithTitle("Cancel", AlertAction::Style::Cancel, withText(std::move(cancelHandler))));
    alert->addAction(AlertAction::actionWithTitle("OK", AlertAction::Style::Default, withText(std::move(okHandler))));
    viewController->presentViewController(alert, true);
}
