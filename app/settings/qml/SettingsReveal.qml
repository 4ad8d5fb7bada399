import QtQuick

// Rows that a setting shows or hides. The rows keep their own visibility; the space they take
// opens and closes in the settings' motion, so what is shown slides into view.
Item {
    id: reveal

    default property alias rows: holder.data

    width: parent ? parent.width : implicitWidth
    implicitWidth: holder.implicitWidth
    implicitHeight: holder.implicitHeight
    height: implicitHeight
    clip: true
    Behavior on height { SettingsMotion {} }

    Column {
        id: holder
        width: reveal.width
    }
}
