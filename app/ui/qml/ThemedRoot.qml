import QtQuick
import Lumavert.Ui

// The root of every window and panel: rebuilds its content with fresh state whenever the theme
// is applied or the pill style changes. Content with a `themeRebuilding()` function is told
// first, so it can keep what the user would lose (where a page was scrolled).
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
            if (loader.item && typeof loader.item.themeRebuilding === "function")
                loader.item.themeRebuilding()
            loader.sourceComponent = null
            loader.sourceComponent = root.content
        }
    }
}
