#pragma once

#include <QFont>
#include <QHash>
#include <QItemDelegate>
#include <QPainterPath>
#include <QPixmap>

namespace vpl {

class cAlgItem;
class cAlgModel;

// The delegate's metrics as one record, in the order the delegate declares them.
struct DelegateSettings
{
    int elemWidth = 69;
    int elemHeight = 43;
    int padX = 5;
    int padY = 5;
    int hLineWidth = 31;
    int hLineHeight = 17;
    int vLineWidth = 17;
    int vLineHeight = 23;
    bool fitToContent = true;
    bool preferText = true;
    double ratioA = 0.3;
    double ratioB = 0.3;
};

// Draws, sizes and edits in place every element of a diagram. The view renders each element once
// into an image; the clip that paint leaves behind is the element's shape.
class cAlgDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit cAlgDelegate(QObject* parent = nullptr);

    DelegateSettings settings() const;
    void setSettings(const DelegateSettings& settings);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    virtual QSize baseSize(int kind) const;
    virtual QPainterPath outline(int kind, const QRect& rect) const;
    virtual QPixmap decorationImage(const QModelIndex& index) const;
    virtual int insetA(int length, bool inverse = false) const;
    virtual int insetB(int length, bool inverse = false) const;

signals:
    // A typed branch name was not taken; the reason is shown beside the field as well.
    void editRefused(const QString& reason);

private:
    struct TextBox
    {
        QString text;
        QString category; // second line of a variable group, empty otherwise
        QSize textSize;
        QSize categorySize;
    };

    // The space an element's label gets inside the inner margins.
    struct ContentArea
    {
        int left;
        int top;
        int width;
        int height;
    };

    // The diagram an index belongs to, and its element; null when either is not one.
    static const cAlgModel* diagramOf(const QModelIndex& index);
    static const cAlgItem* elementOf(const cAlgModel* model, const QModelIndex& index);
    QSize textExtent(const QStyleOptionViewItem& option, const QString& text) const;
    TextBox measureText(const QStyleOptionViewItem& option, const QModelIndex& index,
                        const cAlgModel* model, int kind) const;
    QSize contentSize(const QStyleOptionViewItem& option, const QModelIndex& index,
                      const cAlgModel* model, int kind) const;
    void paintContent(QPainter* painter, const QStyleOptionViewItem& option,
                      const QModelIndex& index, const cAlgModel* model, int kind, int width,
                      int height) const;
    ContentArea contentArea(int kind, int width, int height) const;
    void paintText(QPainter* painter, const QStyleOptionViewItem& option, const TextBox& box,
                   const ContentArea& area, const QSize& extent) const;

    int m_elemWidth;
    int m_elemHeight;
    int m_padX;
    int m_padY;
    int m_hLineWidth;
    int m_hLineHeight;
    int m_vLineWidth;
    int m_vLineHeight;
    bool m_fitToContent;
    bool m_preferText;
    double m_ratioA;
    double m_ratioB;

    // Text extents measured in one font: every element is measured for its size and again
    // when painted, and a loop end measures its loop.
    mutable QFont m_extentFont;
    mutable QHash<QString, QSize> m_extents;
};

} // namespace vpl
