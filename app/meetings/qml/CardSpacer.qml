import QtQuick

// The flexible space of a capsule row: what is left of the row's width, at least `minimum`.
Item {
    property real minimum: 12
    property real taken: 0
    height: 1
    width: parent ? Math.max(minimum, parent.width - taken) : minimum
}
