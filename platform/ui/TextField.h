#pragma once

#include "platform/graphics/Font.h"
#include "platform/ui/Control.h"

#include <algorithm>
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
    // The arrow keys, Home and End: a selection collapses to its start (Left, Home) or its end
    // (Right, End) before the caret moves on from there, as desktop fields do.
    void moveCaret(CaretMove move);
    // The selection runs from the anchor to the caret; empty when they meet. Any edit or caret
    // move ends it.
    void selectAll();
    bool hasSelection() const { return anchor_ != caret_; }
    std::size_t selectionStart() const { return std::min(anchor_, caret_); }
    std::size_t selectionEnd() const { return std::max(anchor_, caret_); }
    // The user's edits at the caret, by whole UTF-8 characters; each replaces the selection
    // when there is one (the deletions delete just the selection).
    void insertText(std::string_view utf8);
    void deleteBackward();
    void deleteForward();
    // Where the caret is drawn, in the field's bounds.
    Rect caretRect() const;
    // The selection's highlight, in the field's bounds; empty without a selection.
    Rect selectionRect() const;

    // A touch (a click) puts the caret at the character boundary nearest to it.
    bool beginTracking(Touch* touch, Event const* event) override;

    void setFrame(Rect const& frame) override;
    void setBounds(Rect const& bounds) override;
    void drawRect(Rect const& rect) override;

private:
    Rect textArea() const;
    double offsetOf(std::size_t byte) const;
    bool deleteSelection();
    void edited(std::size_t caret);
    void keepCaretVisible();
    void placeCaretAt(double x);

    std::string text_;
    std::string placeholder_;
    ViewMode clearButtonMode_ = ViewMode::Never;
    KeyboardType keyboardType_ = KeyboardType::Default;
    Font font_ = Font::systemFont(14);
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    // How far the text is moved left to keep the caret in view, in points.
    double scroll_ = 0;
};

} // namespace Platform
