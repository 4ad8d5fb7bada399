import QtQuick
import Lumavert.Ui

// The release notes of one build, block by block, and for a waiting update a way to install it.
Rectangle {
    id: view

    // A WhatsNewModel.
    property QtObject model

    implicitWidth: 520
    implicitHeight: 560
    color: Tokens.surface
    focus: true
    Keys.onEscapePressed: view.model.close()
    Keys.onReturnPressed: if (view.model.installable) view.model.install()

    Flickable {
        id: scroller
        objectName: "notes"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: divider.top
        contentHeight: blocks.height + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: blocks
            x: 20
            y: 20
            width: scroller.width - 40
            spacing: 12

            Repeater {
                model: view.model ? view.model.blocks : []

                Loader {
                    width: blocks.width
                    sourceComponent: modelData.kind === "heading" ? heading
                        : modelData.kind === "bullet" ? bullet : paragraph
                    property string blockText: modelData.text
                    property int blockIndex: index
                }
            }
            Text {
                objectName: "noNotes"
                visible: view.model && !view.model.hasNotes
                width: blocks.width
                text: qsTr("This build has no notes.")
                textFormat: Text.PlainText
                font: Typography.body
                color: Tokens.ink2
            }
        }
    }
    Component {
        id: heading
        TextEdit {
            objectName: "heading_" + blockIndex
            text: blockText
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: Typography.sized(20, Font.DemiBold)
            color: Tokens.ink
            selectionColor: Tokens.selection
            selectedTextColor: Tokens.ink
        }
    }
    Component {
        id: paragraph
        TextEdit {
            objectName: "paragraph_" + blockIndex
            text: blockText
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink
            selectionColor: Tokens.selection
            selectedTextColor: Tokens.ink
        }
    }
    Component {
        id: bullet
        Row {
            spacing: 8
            Text {
                text: "\u2022"
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.DemiBold)
                color: Tokens.ink
            }
            TextEdit {
                objectName: "bullet_" + blockIndex
                width: parent.width - 20
                text: blockText
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font: Typography.sized(14, Font.Normal)
                color: Tokens.ink
                selectionColor: Tokens.selection
                selectedTextColor: Tokens.ink
            }
        }
    }
    Rectangle {
        id: divider
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bar.top
        height: 1
        color: Tokens.hairline
    }
    Row {
        id: bar
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        spacing: 8

        QuietButton {
            objectName: "closeButton"
            anchors.verticalCenter: parent.verticalCenter
            text: view.model && view.model.installable ? qsTr("Later") : qsTr("Close")
            onClicked: view.model.close()
        }
        PrimaryButton {
            objectName: "installButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: view.model && view.model.installable
            text: qsTr("Install now")
            onClicked: view.model.install()
        }
    }
}
