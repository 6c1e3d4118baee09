// Finds what a user would see as a broken window: a control cut off by its parent or by the
// group frame around it, a caption cut short, two controls on top of each other, list rows
// lower than their text, a window reaching off the available screen. Empty when all is well.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QToolBar>
#include <QWidget>

namespace layoutcheck {

inline QString Describe(const QWidget* widget) {
  const QString name =
      widget->objectName().isEmpty() ? QStringLiteral("(unnamed)") : widget->objectName();
  return QStringLiteral("%1 %2").arg(QString::fromLatin1(widget->metaObject()->className()), name);
}

// Position, then size: a rectangle at 10,20 that is 300 wide and 200 high reads "10,20 300x200".
inline QString Rect(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The area of a group box that its controls may use: inside the frame, below the title.
inline QRect GroupContents(QGroupBox* box) {
  // QGroupBox::initStyleOption is protected, so the option is filled by hand. Title, check box and
  // flatness must match the real box, because the style works out the contents rectangle from
  // them.
  QStyleOptionGroupBox option;
  option.initFrom(box);
  option.text = box->title();
  option.lineWidth = 1;
  option.midLineWidth = 0;
  option.textAlignment = box->alignment();
  option.subControls = QStyle::SC_GroupBoxFrame;
  if (!box->title().isEmpty()) option.subControls |= QStyle::SC_GroupBoxLabel;
  if (box->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
  option.features = box->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
  return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents,
                                      box);
}

// Only the ancestors are tested, not the widget itself: a list or tool bar is still checked
// against its own parent, while its viewport or buttons are skipped.
inline bool Checked(const QWidget* widget) {
  // Tool bars and status bars manage their own overflow; their insides are not checked.
  for (const QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (qobject_cast<const QToolBar*>(w) || qobject_cast<const QStatusBar*>(w) ||
        qobject_cast<const QMenuBar*>(w) || w->inherits("QAbstractScrollArea") ||
        w->inherits("QAbstractSpinBox") || w->inherits("QComboBox")) {
      return false;
    }
  }
  return true;
}

inline QStringList Problems(QWidget* window) {
  QStringList problems;
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  // The frame geometry includes the title bar and borders, so a window whose contents fit but
  // whose title bar is off the screen is reported.
  if (screen != nullptr && !screen->availableGeometry().contains(window->frameGeometry())) {
    problems << QStringLiteral("%1 at %2 leaves the available screen %3")
                    .arg(Describe(window), Rect(window->frameGeometry()),
                         Rect(screen->availableGeometry()));
  }

  const QList<QWidget*> widgets = window->findChildren<QWidget*>();
  for (QWidget* widget : widgets) {
    // isVisibleTo asks whether the widget would show if the window did, so the window itself need
    // not be shown, and pages hidden inside it are skipped. Child windows are skipped because
    // their geometry is in screen coordinates, not their parent's.
    if (!widget->isVisibleTo(window) || widget->isWindow() || !Checked(widget)) continue;
    QWidget* parent = widget->parentWidget();
    // Both this rectangle and the widget's geometry are in the parent's coordinates, so they
    // compare directly.
    QRect allowed = parent->rect();
    if (auto* box = qobject_cast<QGroupBox*>(parent)) allowed = GroupContents(box);
    if (!allowed.contains(widget->geometry())) {
      problems << QStringLiteral("%1 at %2 is cut off by %3 (%4)")
                      .arg(Describe(widget), Rect(widget->geometry()), Describe(parent),
                           Rect(allowed));
    }
    // A caption shorter than its text is cut.
    if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
      // A wrapping label can take any width, so only its height counts, measured at the width it
      // has now. If its text needs 48 px at 200 px wide, the need is 1x48, and a height of 32 is
      // reported.
      const QSize need = label->wordWrap() ? QSize(1, label->heightForWidth(label->width()))
                                           : label->minimumSizeHint();
      if (label->width() < need.width() || label->height() < need.height()) {
        problems << QStringLiteral("%1 \"%2\" is %3 but needs %4x%5")
                        .arg(Describe(label), label->text(), Rect(label->geometry()))
                        .arg(need.width())
                        .arg(need.height());
      }
    }
    // Check boxes and radio buttons are covered here too, as they derive from QAbstractButton.
    // Tool buttons are left out.
    if (auto* button = qobject_cast<QAbstractButton*>(widget);
        button && !button->text().isEmpty() && !widget->inherits("QToolButton")) {
      const QSize need = button->sizeHint();
      if (button->width() < need.width() || button->height() < need.height()) {
        problems << QStringLiteral("%1 \"%2\" is %3 but needs %4x%5")
                        .arg(Describe(button), button->text(), Rect(button->geometry()))
                        .arg(need.width())
                        .arg(need.height());
      }
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
      // An untitled box measures 0 here and is never reported.
      const int titleWidth = box->fontMetrics().horizontalAdvance(box->title());
      if (box->width() < titleWidth) {
        problems << QStringLiteral("%1 \"%2\" is narrower than its title")
                        .arg(Describe(box), box->title());
      }
    }
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
      const int textHeight = list->fontMetrics().height();
      for (int row = 0; row < list->count(); ++row) {
        const int rowHeight = list->visualItemRect(list->item(row)).height();
        if (rowHeight < textHeight) {
          problems << QStringLiteral("%1 row %2 is %3 px high, its text %4 px")
                          .arg(Describe(list))
                          .arg(row)
                          .arg(rowHeight)
                          .arg(textHeight);
          // One low row is enough, so a long list adds a single problem instead of one per row.
          break;
        }
      }
    }
  }

  // Controls side by side in one parent must not overlap.
  QList<QWidget*> parents{window};
  // findChildren does not return the window, so it was put in the list first. The filter matches
  // the one in the loop above.
  for (QWidget* widget : widgets) {
    if (widget->isVisibleTo(window) && !widget->isWindow() && Checked(widget)) parents << widget;
  }
  for (QWidget* parent : parents) {
    QList<QWidget*> children;
    // Only direct children are compared, since a control naturally lies on top of its own parent.
    // Children of a tool bar or scroll area fail Checked, so such a parent yields no pairs.
    for (QObject* object : parent->children()) {
      auto* child = qobject_cast<QWidget*>(object);
      if (child && !child->isWindow() && child->isVisibleTo(window) && Checked(child)) {
        children << child;
      }
    }
    for (qsizetype i = 0; i < children.size(); ++i) {
      // Starting after i takes each pair once: three children give 0-1, 0-2 and 1-2.
      for (qsizetype j = i + 1; j < children.size(); ++j) {
        // Controls that merely touch do not intersect: one at x 0 with width 50 covers pixels 0 to
        // 49, so a neighbour starting at 50 is fine.
        if (children[i]->geometry().intersects(children[j]->geometry())) {
          problems << QStringLiteral("%1 at %2 overlaps %3 at %4")
                          .arg(Describe(children[i]), Rect(children[i]->geometry()),
                               Describe(children[j]), Rect(children[j]->geometry()));
        }
      }
    }
  }
  return problems;
}

}  // namespace layoutcheck
