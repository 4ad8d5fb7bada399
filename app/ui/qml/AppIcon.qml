import QtQuick
import Lumavert.Ui

// Another application's icon by its desktop-file id, with its name as tooltip; a plain rounded
// square when there is no icon.
Item {
    id: root

    property string appId
    property string name
    property real size: 16

    // Asked at each drawing, so an application installed meanwhile shows up; found icons are
    // kept by the provider.
    readonly property bool found: appId !== "" && size > 0 && AppIconLookup.has(appId)

    width: size
    height: size
    visible: size > 0
    Accessible.role: Accessible.Graphic
    Accessible.name: name !== "" ? name : "Unknown app"

    Image {
        id: image
        objectName: "appIconImage"
        anchors.fill: parent
        visible: status === Image.Ready
        cache: false
        smooth: true
        mipmap: true
        sourceSize: Qt.size(Math.ceil(root.size * 2), Math.ceil(root.size * 2))
        source: root.found ? "image://lumavert-appicon/" + root.appId : ""
    }
    Rectangle {
        objectName: "appIconPlaceholder"
        anchors.fill: parent
        visible: image.status !== Image.Ready
        radius: 4
        color: Tokens.hairline
    }
    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }
    ShellToolTip {
        shown: hover.containsMouse && root.name !== ""
        text: root.name
    }
}
