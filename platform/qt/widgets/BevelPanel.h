#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace ormik {

// The greyed text of a command that is not available now.
inline const QColor kUnavailableText{128, 128, 128};

// A flat panel with an outer and an inner bevel around one line of text. Raised bevels
// make it look like a button at rest, lowered ones like a button held down: the operator
// reads a command's progress from that. A press and release inside it is a click.
class BevelPanel : public QWidget {
  Q_OBJECT

 public:
  enum class Cut { None, Lowered, Raised };

  explicit BevelPanel(QWidget* parent = nullptr);

  void setCaption(const QString& caption);
  QString caption() const { return caption_; }
  void setAlignment(Qt::Alignment alignment);
  Qt::Alignment alignment() const { return alignment_; }

  void setBevelOuter(Cut cut);
  Cut bevelOuter() const { return outer_; }
  void setBevelInner(Cut cut);
  Cut bevelInner() const { return inner_; }
  void setBevelWidth(int width);
  int bevelWidth() const { return bevelWidth_; }

  void setBackground(const QColor& colour);
  QColor background() const;
  void setTextColour(const QColor& colour);
  // Greyed text for a panel whose command is refused now; it still takes clicks.
  void setLooksAvailable(bool available);
  bool looksAvailable() const { return looksAvailable_; }
  // Grey text in place of the text colour, for a value the controller has not confirmed;
  // the palette, the background and everything else stay as they are.
  void setTextGreyed(bool greyed);
  bool textGreyed() const { return greyed_; }
  // The colour the caption is drawn in now.
  QColor shownTextColour() const;

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QString caption_;
  Qt::Alignment alignment_ = Qt::AlignCenter;
  Cut outer_ = Cut::Raised;
  Cut inner_ = Cut::None;
  int bevelWidth_ = 1;
  bool pressed_ = false;
  bool looksAvailable_ = true;
  bool greyed_ = false;
};

}  // namespace ormik
