import QtQuick
import Lumavert.Ui

// The root of every window and panel: rebuilds its content with fresh state whenever the theme
// is applied or the pill style changes.
Item {
    id: root

    property Component content
    readonly property Item item: loader.item

    implicitWidth: loader.implicitWidth
    implicitHeight: loader.implicitHeight

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: root.content
    }
    Connections {
        target: Theme
        function onRevisionChanged() {
            loader.sourceComponent = null
            loader.sourceComponent = root.content
        }
    }
}
