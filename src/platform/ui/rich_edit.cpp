/*
 * Implements a rich edit on top of QTextEdit, with the selection kept in selStart_ and selLength_
 * rather than read from Qt's cursor. TTextAttributes reads and changes character formats through
 * AttributesAt and ApplyToSelection. Text flows both ways: CaptionChanged fills the document from
 * the caption, and Qt's textChanged signal stores typed text back as the caption. The updating_
 * flag is set while the code itself changes the document or lines_, so that those changes are not
 * taken for the user's.
 */
#include "platform/ui/rich_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/ui/graphics_qt.h"
#include "platform/ui/qt_app.h"

namespace ui {

namespace {

// Each attribute is kept as the program set it, beside what Qt draws with.
constexpr int ColorProperty = QTextFormat::UserProperty + 1;
constexpr int NameProperty = QTextFormat::UserProperty + 2;
// The size as set is kept because Qt draws with a pixel size worked out from it.
constexpr int SizeProperty = QTextFormat::UserProperty + 3;

// These bits tell SetFormat which fields of a TCharAttributes count; the others are ignored.
constexpr unsigned ColorBit = 1;
constexpr unsigned StyleBit = 2;
constexpr unsigned NameBit = 4;
constexpr unsigned SizeBit = 8;
constexpr unsigned AllBits = ColorBit | StyleBit | NameBit | SizeBit;

// The cast relies on the constructor creating the widget as a QTextEdit.
QTextEdit* EditOf(const TRichEdit* edit) { return static_cast<QTextEdit*>(edit->Widget()); }

// CR LF becomes one line break, as the rich edit stores it.
QString ToDocumentText(const std::string& text) {
    std::string joined;
    joined.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped: "a", CR, LF, "b" becomes three characters. A
        // lone CR is kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        joined += text[i];
    }
    return detail::ToQt(joined);
}

// Each separator is replaced by exactly one character, so an index into the result matches a
// document position. SelText depends on this.
std::string FromDocument(const QTextDocument* document) {
    QString raw = document->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    raw.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return detail::FromQt(raw);
}

void SetFormat(QTextCharFormat& format, const TCharAttributes& a, unsigned which) {
    if (which & ColorBit) {
        format.setForeground(ToQColor(a.Color));
        format.setProperty(ColorProperty, static_cast<int>(a.Color));
    }
    if (which & StyleBit) {
        format.setFontWeight(a.Style.Contains(fsBold) ? QFont::Bold : QFont::Normal);
        format.setFontItalic(a.Style.Contains(fsItalic));
        format.setFontUnderline(a.Style.Contains(fsUnderline));
        format.setFontStrikeOut(a.Style.Contains(fsStrikeOut));
    }
    if (which & (NameBit | SizeBit)) {
        // A field that was not asked for keeps TFont's default here, and the checks below keep it
        // out of the format.
        TFont font;
        if (which & NameBit) font.Name = a.Name;
        if (which & SizeBit) font.Size = a.Size;
        QFont shown = ToQFont(font);
        if (which & NameBit) {
            format.setFontFamilies(QStringList{shown.family()});
            format.setProperty(NameProperty, detail::ToQt(a.Name));
        }
        if (which & SizeBit) {
            format.setProperty(QTextFormat::FontPixelSize, shown.pixelSize());
            format.setProperty(SizeProperty, a.Size);
        }
    }
}

// Colour, name and size come from the stored properties, or from the fallback where a format lacks
// them. Style always comes from Qt's own flags, which hold it without loss.
TCharAttributes ReadFormat(const QTextCharFormat& format, const TCharAttributes& fallback) {
    TCharAttributes a = fallback;
    if (format.hasProperty(ColorProperty)) a.Color = static_cast<TColor>(format.intProperty(ColorProperty));
    if (format.hasProperty(NameProperty)) a.Name = detail::FromQt(format.stringProperty(NameProperty));
    if (format.hasProperty(SizeProperty)) a.Size = format.intProperty(SizeProperty);
    TFontStyles style;
    if (format.fontWeight() >= QFont::Bold) style << fsBold;
    if (format.fontItalic()) style << fsItalic;
    if (format.fontUnderline()) style << fsUnderline;
    if (format.fontStrikeOut()) style << fsStrikeOut;
    a.Style = style;
    return a;
}

}  // namespace

// ---- TTextAttributes -------------------------------------------------------------------

TColor TTextAttributes::Color() const { return edit_->AttributesAt(edit_->SelStart()).Color; }
// Like the other getters, this reads the character at the start of the selection, so a mixed
// selection reports only its first character.
TFontStyles TTextAttributes::Style() const { return edit_->AttributesAt(edit_->SelStart()).Style; }
std::string TTextAttributes::Name() const { return edit_->AttributesAt(edit_->SelStart()).Name; }
int TTextAttributes::Size() const { return edit_->AttributesAt(edit_->SelStart()).Size; }

// Only the colour in a is meant. ColorBit keeps the default values of the other fields from being
// applied, and the setters below work the same way.
void TTextAttributes::SetColor(TColor color) {
    TCharAttributes a;
    a.Color = color;
    edit_->ApplyToSelection(a, ColorBit);
}

void TTextAttributes::SetStyle(TFontStyles style) {
    TCharAttributes a;
    a.Style = style;
    edit_->ApplyToSelection(a, StyleBit);
}

void TTextAttributes::SetName(const std::string& name) {
    TCharAttributes a;
    a.Name = name;
    edit_->ApplyToSelection(a, NameBit);
}

void TTextAttributes::SetSize(int size) {
    TCharAttributes a;
    a.Size = size;
    edit_->ApplyToSelection(a, SizeBit);
}

// Redraws the selection when the edit gains or loses focus, since ShowSelection highlights it only
// while focused.
class SelectionFocusWatch : public QObject {
public:
    explicit SelectionFocusWatch(TRichEdit* edit) : edit_(edit) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) edit_->ShowSelection();
        // Returning false lets the edit handle the event as usual.
        return false;
    }

private:
    TRichEdit* edit_;
};

// ---- TRichEdit -------------------------------------------------------------------------

TRichEdit::TRichEdit(TComponent* owner) : TWinControl(owner, detail::NewWidget<QTextEdit>()) {
    QTextEdit* edit = EditOf(this);
    // Pasted text comes in without its formatting.
    edit->setAcceptRichText(false);
    edit->setUndoRedoEnabled(false);
    edit->document()->setDocumentMargin(1);
    SetColor(clWindow);
    SetBounds(0, 0, 185, 89);
    SetScrollBars(ssNone);
    lines_.OnChange = [this] {
        // Lines() itself fills lines_ and sets this flag; without the check, merely reading the
        // lines would set the text again.
        if (!updating_) SetText(lines_.Text());
    };
    QObject::connect(edit, &QTextEdit::textChanged, SignalContext(), [this, edit] {
        if (updating_) return;
        // The caption is stored before OnChange runs, so the handler already reads the new text.
        StoreCaption(FromDocument(edit->document()));
        if (OnChange) detail::Guarded([&] { OnChange(this); });
    });
    WatchInner(edit->viewport());
    // A press the text ignores (the right button on a read-only text) would otherwise reach
    // the edit a second time through its frame.
    edit->viewport()->setAttribute(Qt::WA_NoMousePropagation);
    focusWatch_ = new SelectionFocusWatch(this);
    focusWatch_->setParent(SignalContext());
    edit->installEventFilter(focusWatch_);
}

TRichEdit::~TRichEdit() {
    // Later changes to lines_ must not call back into an edit that is being destroyed.
    lines_.OnChange = nullptr;
    // A focused edit loses the focus while its base class takes it apart; the watch must not
    // reach into what is left of it then.
    EditOf(this)->removeEventFilter(focusWatch_);
}

void TRichEdit::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    EditOf(this)->setReadOnly(readOnly);
}

void TRichEdit::SetWordWrap(bool wordWrap) {
    wordWrap_ = wordWrap;
    EditOf(this)->setLineWrapMode(wordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void TRichEdit::SetScrollBars(TScrollStyle scrollBars) {
    scrollBars_ = scrollBars;
    QTextEdit* edit = EditOf(this);
    bool h = scrollBars == ssHorizontal || scrollBars == ssBoth;
    bool v = scrollBars == ssVertical || scrollBars == ssBoth;
    // A chosen bar appears only when the text overflows; one not chosen stays hidden even then.
    edit->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// Refills the list from the current text on every call. The pointer is to a member, so the caller
// must not delete it, and text typed later shows up in it only after another call.
TStrings* TRichEdit::Lines() {
    updating_ = true;
    lines_.SetText(Text());
    updating_ = false;
    return &lines_;
}

// Qt counts the final paragraph separator as a character, so an empty document has a count of 1
// and a length of 0.
int TRichEdit::TextLength() const { return std::max(0, EditOf(this)->document()->characterCount() - 1); }

void TRichEdit::SetSelStart(int start) {
    selStart_ = std::clamp(start, 0, TextLength());
    // Moving the start drops the selection, so callers must set the start first and the length
    // second.
    selLength_ = 0;
    ShowSelection();
}

void TRichEdit::SetSelLength(int length) {
    // With 10 characters and a start of 7, a length of 5 is cut to 3.
    selLength_ = std::clamp(length, 0, TextLength() - selStart_);
    ShowSelection();
}

void TRichEdit::ShowSelection() {
    QTextCursor cursor(EditOf(this)->document());
    cursor.setPosition(selStart_);
    // Without focus only the caret is placed and nothing is highlighted; selStart_ and selLength_
    // still hold the selection.
    if (EditOf(this)->hasFocus()) cursor.setPosition(selStart_ + selLength_, QTextCursor::KeepAnchor);
    EditOf(this)->setTextCursor(cursor);
}

std::string TRichEdit::SelText() const {
    std::string text = FromDocument(EditOf(this)->document());
    // substr throws for a start beyond the end, so that case is answered here; a length that runs
    // too far is simply cut.
    if (selStart_ >= static_cast<int>(text.size())) return std::string();
    return text.substr(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_));
}

// The control's own font as character attributes: the format for newly set text and the fallback
// wherever a character has none.
TCharAttributes TRichEdit::FontAttributes() const {
    TCharAttributes a;
    a.Color = Font().Color;
    a.Style = Font().Style;
    a.Name = Font().Name;
    a.Size = Font().Size;
    return a;
}

TCharAttributes TRichEdit::AttributesAt(int position) const {
    if (position < 0 || position >= TextLength()) return FontAttributes();
    const QTextDocument* document = EditOf(this)->document();
    QTextBlock block = document->findBlock(position);
    // A line break reads as the character before it.
    if (position == block.position() + block.length() - 1) {
        // Steps back until it meets a real character. In "ab" followed by an empty line, the break
        // at 3 leads to the break at 2 and then to "b" at 1. A break at the very start has nothing
        // before it and takes the control's font.
        return position == 0 ? FontAttributes() : AttributesAt(position - 1);
    }
    // A fragment is a run of characters with one format, so the one containing the position gives
    // the answer.
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        QTextFragment fragment = it.fragment();
        if (fragment.contains(position)) return ReadFormat(fragment.charFormat(), FontAttributes());
    }
    return FontAttributes();
}

// Returns one extent per paragraph, in order, including empty ones.
std::vector<TLineExtent> TRichEdit::LineExtents() const {
    // A copy without a width lays each paragraph out on one line, as the edit would with
    // room enough.
    const std::unique_ptr<QTextDocument> copy(EditOf(this)->document()->clone());
    copy->setTextWidth(-1);
    // The size itself is not needed; asking for it makes Qt lay the copy out, so that the line
    // layouts read below are filled in.
    copy->documentLayout()->documentSize();
    std::vector<TLineExtent> extents;
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        TLineExtent extent;
        for (int i = 0; layout != nullptr && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // A paragraph with line breaks inside it has several lines: the widest sets the width
            // and the heights add up. Fractions round up, so 40.2 counts as 41.
            extent.Width = std::max(extent.Width, static_cast<int>(std::ceil(line.naturalTextWidth())));
            extent.Height += static_cast<int>(std::ceil(line.height()));
        }
        extents.push_back(extent);
    }
    return extents;
}

void TRichEdit::ApplyToSelection(const TCharAttributes& changes, unsigned which) {
    QTextCharFormat format;
    SetFormat(format, changes, which);
    updating_ = true;
    if (selLength_ == 0) {
        // With nothing selected, the change applies to text typed next and leaves existing text
        // alone.
        EditOf(this)->mergeCurrentCharFormat(format);
    } else {
        // A separate cursor is used because the edit's own one carries no selection while the edit
        // lacks focus. Merging changes only the attributes named in which.
        QTextCursor cursor(EditOf(this)->document());
        cursor.setPosition(selStart_);
        cursor.setPosition(selStart_ + selLength_, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
    updating_ = false;
}

// Replaces the whole document, resets every character to the control's font and puts the selection
// back to the start.
void TRichEdit::CaptionChanged() {
    QTextEdit* edit = EditOf(this);
    updating_ = true;
    edit->setPlainText(ToDocumentText(Text()));
    QTextCursor all(edit->document());
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    SetFormat(format, FontAttributes(), AllBits);
    // This sets the format instead of merging it, so no attribute from the earlier text survives.
    all.setCharFormat(format);
    // Stores the text as the document holds it, so a caption set with CR LF reads back with LF
    // alone.
    StoreCaption(FromDocument(edit->document()));
    selStart_ = 0;
    selLength_ = 0;
    updating_ = false;
    // The textChanged handler stayed quiet during the update, so OnChange is raised here.
    // updating_ is already false by then, so edits made inside the handler are noticed.
    if (OnChange) detail::Guarded([&] { OnChange(this); });
}

void TRichEdit::StyleChanged() {
    QPalette palette = Widget()->palette();
    // Base is the colour Qt fills the text area with. Text colour is not touched, as it lives in
    // the character formats.
    palette.setColor(QPalette::Base, ToQColor(EffectiveColor()));
    Widget()->setPalette(palette);
}

}  // namespace ui
