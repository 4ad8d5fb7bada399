import QtQuick
import QtQuick.Controls
import Lumavert.Ui

// The microphone picker: "Automatic", the microphones, other devices, and a fixed choice that
// is not connected, so the stored choice stays visible.
AbstractButton {
    id: picker

    property QtObject model

    readonly property var entries: {
        if (!model)
            return []
        const list = [{ kind: "item", uid: "", name: qsTr("Automatic") }, { kind: "divider" }]
        for (const device of model.usableDevices)
            list.push({ kind: "item", uid: device.uid, name: device.name })
        if (model.otherDevices.length > 0) {
            list.push({ kind: "divider" })
            list.push({ kind: "heading", name: qsTr("Other devices") })
            for (const device of model.otherDevices)
                list.push({ kind: "item", uid: device.uid, name: device.name })
        }
        if (model.missingFixedName !== "") {
            list.push({ kind: "divider" })
            list.push({ kind: "item", uid: model.selectedUid,
                        name: model.missingFixedName + qsTr(" (not connected)") })
        }
        return list
    }
    readonly property string selectedName: {
        for (const entry of entries) {
            if (entry.kind === "item" && model && entry.uid === model.selectedUid)
                return entry.name
        }
        return qsTr("Automatic")
    }

    implicitWidth: Math.min(220, label.implicitWidth + 40)
    implicitHeight: 28
    hoverEnabled: true
    Accessible.role: Accessible.ComboBox
    Accessible.name: qsTr("Microphone")
    Accessible.description: selectedName

    background: Rectangle {
        radius: 7
        color: picker.pressed ? Tokens.selection : Tokens.canvas
        border.color: Tokens.hairline
        border.width: 0.5
    }
    contentItem: Item {
        Text {
            id: label
            objectName: "selection"
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 34
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font: Typography.sized(13, Font.Normal)
            color: Tokens.ink
            text: picker.selectedName
        }
        Icon {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.up.chevron.down"
            size: 12
            color: Tokens.ink2
        }
    }

    onClicked: popup.open()

    Popup {
        id: popup
        objectName: "menuPopup"
        y: picker.height + 4
        x: picker.width - width
        width: Math.max(picker.width, 240)
        padding: 4
        background: Rectangle {
            radius: 9
            color: Tokens.surface
            border.color: Tokens.hairline
            border.width: 0.5
        }
        contentItem: Column {
            Repeater {
                model: picker.entries
                delegate: Loader {
                    required property var modelData
                    width: popup.availableWidth
                    sourceComponent: modelData.kind === "divider" ? divider
                        : modelData.kind === "heading" ? heading : menuItem
                    property var entry: modelData
                }
            }
        }
    }

    Component {
        id: divider
        Item {
            implicitHeight: 9
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 0.5
                color: Tokens.hairline
            }
        }
    }
    Component {
        id: heading
        Text {
            leftPadding: 8
            topPadding: 2
            bottomPadding: 2
            textFormat: Text.PlainText
            font: Typography.sized(11, Font.DemiBold)
            color: Tokens.ink3
            text: parent ? parent.entry.name : ""
        }
    }
    Component {
        id: menuItem
        ItemDelegate {
            id: choice
            readonly property bool chosen: picker.model && parent
                && parent.entry.uid === picker.model.selectedUid
            implicitHeight: 26
            leftPadding: 26
            Accessible.name: parent ? parent.entry.name : ""
            background: Rectangle {
                radius: 5
                color: choice.hovered ? Tokens.selection : "transparent"
            }
            contentItem: Text {
                textFormat: Text.PlainText
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                font: Typography.sized(13, Font.Normal)
                color: Tokens.ink
                text: choice.parent ? choice.parent.entry.name : ""
            }
            Icon {
                x: 7
                anchors.verticalCenter: parent.verticalCenter
                visible: choice.chosen
                name: "checkmark"
                size: 12
                color: Tokens.ink
            }
            onClicked: {
                picker.model.select(parent.entry.uid)
                popup.close()
            }
        }
    }
}
