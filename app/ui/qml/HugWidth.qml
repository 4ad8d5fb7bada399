import QtQuick
import Lumavert.Ui

// Lets its one child (a wrapping text) take only the width its longest line needs, up to
// `maxWidth`; a second child is neither measured nor placed.
Item {
    id: hug

    property real maxWidth: 300
    default property list<Item> items
    readonly property Item child: items.length > 0 ? items[0] : null

    implicitWidth: child ? Math.min(child.implicitWidth, maxWidth) : 0
    implicitHeight: child ? child.implicitHeight : 0

    onChildChanged: {
        if (!child)
            return
        child.parent = hug
        child.x = 0
        child.y = 0
        child.width = Qt.binding(function() {
            const offered = hug.width > 0 ? hug.width : hug.maxWidth
            return Math.max(Math.min(hug.child.implicitWidth, hug.maxWidth, offered), hug.width)
        })
    }
}
