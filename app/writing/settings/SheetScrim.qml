import QtQuick
import Lumavert.Ui

// A modal sheet over the page: the page dims and takes no clicks; the sheet sits in the middle.
Rectangle {
    id: scrim

    default property alias sheet: holder.data

    color: Tokens.dark ? Qt.rgba(0, 0, 0, 0.5) : Qt.rgba(0, 0, 0, 0.25)

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: function(wheel) { wheel.accepted = true }
    }
    Item {
        id: holder
        anchors.centerIn: parent
        width: children.length ? children[0].width : 0
        height: children.length ? children[0].height : 0
    }
}
