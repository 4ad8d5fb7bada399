import QtQuick
import Lumavert.Ui

// The plain card: a surface with a hairline border around padded content.
Rectangle {
    id: card

    property real padding: 20
    default property alias content: holder.data

    implicitWidth: (holder.children.length ? holder.children[0].implicitWidth : 0) + 2 * padding
    implicitHeight: (holder.children.length ? holder.children[0].implicitHeight : 0) + 2 * padding
    radius: 12
    color: Tokens.surface
    border.width: 0.5
    border.color: Tokens.hairline

    Item {
        id: holder
        anchors.fill: parent
        anchors.margins: card.padding
    }
}
