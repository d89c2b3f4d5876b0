#pragma once
// Checks of the datapath drawings shared by their tests: the symbols of a wire panel lie inside it and
// over no other symbol, and every register box and register file shows its whole text.
#include "ui/widgets/DatapathWidgets.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

namespace dravik::test {

inline QString DescribeSymbol(const QWidget* w) {
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (const auto* box = qobject_cast<const TRegBox*>(w)) text += QStringLiteral(" \"") + box->Text() + '"';
    if (const auto* label = qobject_cast<const QLabel*>(w))
        text += QStringLiteral(" \"") + label->text() + '"';
    const QRect r = w->geometry();
    return text + QStringLiteral(" (%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A name may stand on the upper edge of its box and a text inside a block.
inline bool MayOverlap(const QWidget* label, const QWidget* other) {
    if (qobject_cast<const QLabel*>(label) == nullptr) return false;
    const QRect l = label->geometry();
    const QRect o = other->geometry();
    return o.contains(l) || l.bottom() <= o.top() + 1;
}

// The first symbol of the panel outside it or over another, described; empty when there is none.
inline QString OverlappingSymbols(const QWidget& panel) {
    QList<QWidget*> symbols;
    for (QWidget* child : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible()) symbols << child;
    for (int i = 0; i < symbols.size(); ++i) {
        const QRect a = symbols[i]->geometry();
        if (!panel.rect().contains(a))
            return DescribeSymbol(symbols[i]) + QStringLiteral(" leaves its panel");
        for (int j = i + 1; j < symbols.size(); ++j)
            if (a.intersects(symbols[j]->geometry()) && !MayOverlap(symbols[i], symbols[j]) &&
                !MayOverlap(symbols[j], symbols[i]))
                return DescribeSymbol(symbols[i]) + QStringLiteral(" overlaps ") + DescribeSymbol(symbols[j]);
    }
    return {};
}

// The first register box, register file or name of the panel whose text is cut, described; empty
// when there is none.
inline QString CutRegisterText(const QWidget& panel) {
    for (const TRegBox* box : panel.findChildren<TRegBox*>(Qt::FindDirectChildrenOnly)) {
        const QFontMetrics fm(box->font());
        const QStringList lines = box->DisplayLines();
        if (lines.size() > box->LineCount() || lines.join(QString()) != box->Text())
            return DescribeSymbol(box) + QStringLiteral(" has too many lines");
        for (const QString& line : lines)
            if (fm.horizontalAdvance(line) + 6 > box->width())
                return DescribeSymbol(box) + QStringLiteral(" is cut");
    }
    for (const TRegFileBox* box : panel.findChildren<TRegFileBox*>(Qt::FindDirectChildrenOnly)) {
        const auto* text = box->findChild<QPlainTextEdit*>();
        const QFontMetrics fm(text->font());
        const int margin = static_cast<int>(text->document()->documentMargin());
        const QStringList lines = box->Lines();
        if (lines.size() * fm.lineSpacing() > text->viewport()->height() - 2 * margin)
            return QStringLiteral("the register file's %1 lines do not fit its height %2")
                .arg(lines.size())
                .arg(box->height());
        for (const QString& line : lines)
            if (fm.horizontalAdvance(line) > text->viewport()->width() - 2 * margin)
                return QStringLiteral("the register file's line \"%1\" is cut").arg(line);
    }
    for (const TDatapathLabel* label : panel.findChildren<TDatapathLabel*>(Qt::FindDirectChildrenOnly))
        if (label->isVisible() && !label->text().isEmpty() &&
            QFontMetrics(label->font()).horizontalAdvance(label->text()) > label->contentsRect().width())
            return DescribeSymbol(label) + QStringLiteral(" is cut");
    return {};
}

} // namespace dravik::test
