#pragma once

#include "platform/graphics/Font.h"
#include "platform/ui/Control.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform {

// One line of editable text with a caret. The keyboard (or a test) edits at the caret and each
// edit sends editing-changed. The text is drawn on one line inside the field, scrolled
// sideways so the caret stays in view.
class TextField : public Control {
public:
    enum class ViewMode : int { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };
    enum class KeyboardType : int { Default = 0, AsciiCapable = 1, NumbersAndPunctuation = 2, NumberPad = 4 };
    enum class CaretMove { Left, Right, Start, End };

    explicit TextField(Rect frame = {});

    std::string const& text() const { return text_; }
    // Replaces the text and puts the caret at its end.
    void setText(std::string text);
    // The user's edit of the whole text: sets it and reports it.
    void typeText(std::string text);
    std::string const& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
    ViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(ViewMode mode) { clearButtonMode_ = mode; }
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    Font const& font() const { return font_; }
    void setFont(Font font);

    // The caret as a byte offset into the text, always at a character's start.
    std::size_t caret() const { return caret_; }
    void moveCaret(CaretMove move);
    // The user's edits at the caret, by whole UTF-8 characters.
    void insertText(std::string_view utf8);
    void deleteBackward();
    void deleteForward();
    // Where the caret is drawn, in the field's bounds.
    Rect caretRect() const;

    // A touch (a click) puts the caret at the character boundary nearest to it.
    bool beginTracking(Touch* touch, Event const* event) override;

    void setFrame(Rect const& frame) override;
    void setBounds(Rect const& bounds) override;
    void drawRect(Rect const& rect) override;

private:
    Rect textArea() const;
    double caretOffset() const;
    void edited(std::size_t caret);
    void keepCaretVisible();
    void placeCaretAt(double x);

    std::string text_;
    std::string placeholder_;
    ViewMode clearButtonMode_ = ViewMode::Never;
    KeyboardType keyboardType_ = KeyboardType::Default;
    Font font_ = Font::systemFont(14);
    std::size_t caret_ = 0;
    // How far the text is moved left to keep the caret in view, in points.
    double scroll_ = 0;
};

} // namespace Platform
