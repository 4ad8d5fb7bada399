import QtQuick
import Lumavert.Ui

// A row of a settings card: its texts, and a control at the trailing side.
Item {
    id: row

    property string title
    property string subtitle
    property string detail
    default property alias accessory: holder.data

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(44, Math.max(texts.implicitHeight, holder.childrenRect.height) + 24)

    RowText {
        id: texts
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - 32 - (holder.childrenRect.width > 0 ? holder.childrenRect.width + 16 : 0)
        title: row.title
        subtitle: row.subtitle
        detail: row.detail
    }
    Item {
        id: holder
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
