import QtQuick
import QtQuick.Controls.Basic as Controls
import Lumavert.Ui

// The sheet that makes or changes a tool of the user's own: icon and name, what it does, and
// up to three examples. Only a confirm the store accepts, or Delete, writes anything.
Rectangle {
    id: editor

    // A CustomToolEditorModel.
    property QtObject model

    width: 520
    height: 600
    radius: 12
    color: Tokens.canvas
    border.width: 0.5
    border.color: Tokens.hairline

    Shortcut {
        sequence: StandardKey.Cancel
        onActivated: editor.model.cancel()
    }
    // The default action; a multi-line box keeps its own Return for new lines.
    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: editor.model.confirm()
    }

    Column {
        id: column
        x: 24
        y: 24
        width: parent.width - 48
        height: parent.height - 48
        spacing: 16

        Text {
            objectName: "editorHeading"
            text: editor.model.isNew ? qsTr("New tool") : qsTr("Edit tool")
            textFormat: Text.PlainText
            font: Typography.sized(22, Font.Bold)
            color: Tokens.ink
        }
        Controls.ScrollView {
            id: scroll
            width: parent.width
            height: parent.height - y - footer.height - (problem.visible ? problem.height + 16 : 0) - 16
            contentWidth: availableWidth
            Controls.ScrollBar.vertical.policy: Controls.ScrollBar.AlwaysOn
            clip: true

            Column {
                width: scroll.availableWidth - 8
                spacing: 16

                Column {
                    width: parent.width
                    spacing: 4

                    Text {
                        text: qsTr("Name")
                        textFormat: Text.PlainText
                        font: Typography.sized(14, Font.DemiBold)
                        color: Tokens.ink
                    }
                    Row {
                        width: parent.width
                        spacing: 8

                        Controls.ToolButton {
                            id: iconButton
                            objectName: "iconMenu"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 30
                            height: 30
                            padding: 6
                            Controls.ToolTip.text: qsTr("Icon")
                            Controls.ToolTip.visible: hovered
                            Accessible.name: qsTr("Icon")
                            contentItem: Icon {
                                name: editor.model.symbol
                                size: 18
                                color: Tokens.ink
                            }
                            background: Item {}
                            onClicked: iconMenu.open()

                            Controls.Menu {
                                id: iconMenu
                                Repeater {
                                    model: editor.model.symbols
                                    Controls.MenuItem {
                                        required property string modelData
                                        text: modelData
                                        icon.source: "image://lumavert-icon/" + modelData + "/"
                                            + Tokens.ink.toString().substring(1)
                                        onTriggered: editor.model.symbol = modelData
                                    }
                                }
                            }
                        }
                        Controls.TextField {
                            objectName: "nameField"
                            width: parent.width - iconButton.width - 8
                            text: editor.model.name
                            placeholderText: qsTr("Client update")
                            font: Typography.sized(14, Font.Normal)
                            color: Tokens.ink
                            placeholderTextColor: Tokens.ink3
                            onTextEdited: editor.model.name = text
                            background: Rectangle {
                                implicitHeight: 30
                                radius: 8
                                color: Tokens.surface
                                border.width: 1
                                border.color: Tokens.hairline
                            }
                        }
                    }
                    Hint { text: qsTr("Short, so it fits a tile: \"Client update\".") }
                }
                Column {
                    width: parent.width
                    spacing: 4

                    Text {
                        text: qsTr("What it does")
                        textFormat: Text.PlainText
                        font: Typography.sized(14, Font.DemiBold)
                        color: Tokens.ink
                    }
                    PlainTextBox {
                        objectName: "instructionBox"
                        width: parent.width
                        minimumHeight: 64
                        text: editor.model.instruction
                        onTextChanged: if (text !== editor.model.instruction) editor.model.instruction = text
                    }
                    Hint { text: qsTr("Say it like you'd ask a colleague.") }
                }
                Column {
                    width: parent.width
                    spacing: 4

                    Text {
                        text: qsTr("Examples (optional)")
                        textFormat: Text.PlainText
                        font: Typography.sized(14, Font.DemiBold)
                        color: Tokens.ink
                    }
                    Column {
                        width: parent.width
                        spacing: 8

                        Repeater {
                            model: editor.model.exampleCount

                            Row {
                                id: exampleRow
                                required property int index
                                objectName: "example" + index
                                width: parent.width
                                spacing: 8

                                PlainTextBox {
                                    width: parent.width - remove.width - 8
                                    minimumHeight: 80
                                    text: editor.model.examples[exampleRow.index] ?? ""
                                    onTextChanged: editor.model.setExample(exampleRow.index, text)
                                }
                                Controls.ToolButton {
                                    id: remove
                                    objectName: "removeExample" + exampleRow.index
                                    width: 24
                                    height: 24
                                    padding: 4
                                    Controls.ToolTip.text: qsTr("Remove this example")
                                    Controls.ToolTip.visible: hovered
                                    Accessible.name: qsTr("Remove this example")
                                    contentItem: Icon { name: "minus.circle"; size: 16; color: Tokens.ink2 }
                                    background: Item {}
                                    onClicked: editor.model.removeExample(exampleRow.index)
                                }
                            }
                        }
                        Controls.AbstractButton {
                            objectName: "addExample"
                            visible: editor.model.canAddExample
                            Accessible.name: qsTr("Add an example")
                            contentItem: Row {
                                spacing: 4
                                Icon { anchors.verticalCenter: parent.verticalCenter; name: "plus"; size: 13; color: Tokens.primary }
                                Text {
                                    text: qsTr("Add an example")
                                    textFormat: Text.PlainText
                                    font: Typography.sized(13, Font.Medium)
                                    color: Tokens.primary
                                }
                            }
                            onClicked: editor.model.addExample()
                        }
                    }
                    Hint {
                        text: qsTr("Paste a real one you've sent before. Lumavert copies its format, length and tone — never its facts. Up to 3.")
                    }
                }
            }
        }
        Text {
            id: problem
            objectName: "problem"
            visible: editor.model.problem !== ""
            width: parent.width
            text: editor.model.problem
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Normal)
            color: Tokens.warning
            wrapMode: Text.Wrap
        }
        Item {
            id: footer
            width: parent.width
            height: 34

            QuietButton {
                objectName: "deleteTool"
                visible: !editor.model.isNew
                destructive: true
                text: qsTr("Delete")
                onClicked: editor.model.remove()
            }
            Row {
                anchors.right: parent.right
                spacing: 8

                QuietButton {
                    objectName: "cancelTool"
                    text: qsTr("Cancel")
                    onClicked: editor.model.cancel()
                }
                FilledButton {
                    objectName: "confirmTool"
                    text: editor.model.isNew ? qsTr("Add tool") : qsTr("Save")
                    onClicked: editor.model.confirm()
                }
            }
        }
    }

    component Hint: Text {
        width: parent.width
        textFormat: Text.PlainText
        font: Typography.sized(12, Font.Normal)
        color: Tokens.ink2
        wrapMode: Text.Wrap
    }
}
