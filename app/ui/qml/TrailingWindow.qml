import QtQuick
import Lumavert.Ui

// Shows the trailing end of its one child: the child keeps its natural width and is pinned to
// the trailing edge, reaching past the leading edge when it is wider (the caller clips).
Item {
    id: window

    property real maxWidth: 200
    default property list<Item> items
    readonly property Item child: items.length > 0 ? items[0] : null

    implicitWidth: child ? Math.min(maxWidth, child.implicitWidth) : 0
    implicitHeight: child ? child.implicitHeight : 0

    onChildChanged: {
        if (!child)
            return
        child.parent = window
        child.y = 0
        child.width = Qt.binding(function() { return window.child.implicitWidth })
        child.x = Qt.binding(function() { return window.width - window.child.implicitWidth })
    }
}
