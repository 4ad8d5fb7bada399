import QtQuick
import Lumavert.Ui

// The personal details still missing ("my email" and the rest), each a field whose text
// becomes a snippet of that phrase on Save, with the user's own contact card to fill them from.
CardBackground {
    id: card

    // The rows as { trigger, prompt }.
    property var details: []
    // The typed text by trigger.
    property var values: ({})
    property bool canSave: false
    // Empty: no note.
    property string note
    signal edited(string trigger, string text)
    signal save()
    signal useContactCard()
    signal notNow()

    padding: 20

    Column {
        width: parent.width
        spacing: 16

        Column {
            width: parent.width
            spacing: 4
            Text {
                text: "Add your details once"
                textFormat: Text.PlainText
                font: Typography.sized(16, Font.DemiBold)
                color: Tokens.ink
            }
            Text {
                width: parent.width
                text: "Lumavert can then fill forms and add your signature for you."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Typography.sized(14, Font.Normal)
                color: Tokens.ink2
            }
        }
        Column {
            width: parent.width
            spacing: 8
            Repeater {
                model: card.details
                Row {
                    id: detailRow
                    required property var modelData
                    readonly property string trigger: modelData.trigger
                    readonly property string value: card.values[trigger] || ""
                    readonly property bool multiline: trigger === "my signature"
                    objectName: "detail_" + trigger
                    width: parent.width
                    spacing: 12
                    Text {
                        width: 110
                        height: 32
                        verticalAlignment: Text.AlignVCenter
                        text: "\u201C" + detailRow.trigger + "\u201D"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Typography.sized(14, Font.Normal)
                        color: Tokens.ink2
                    }
                    Item {
                        width: parent.width - 110 - parent.spacing
                        // One line, growing to three for the signature (its prompt has two).
                        height: detailRow.multiline
                            ? Math.min(Math.max(edit.contentHeight,
                                detailRow.value === "" ? prompt.implicitHeight : 0), edit.lineHeight * 3) + 14
                            : 32
                        clip: true
                        SheetFieldBackground {
                            anchors.fill: parent
                            focused: input.activeFocus || edit.activeFocus
                        }
                        TextInput {
                            id: input
                            objectName: "detailInput"
                            visible: !detailRow.multiline
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.leftMargin: 10
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            font: Typography.sized(14, Font.Normal)
                            color: Tokens.ink
                            selectionColor: Tokens.selection
                            selectByMouse: true
                            clip: true
                            text: detailRow.value
                            onTextEdited: card.edited(detailRow.trigger, text)
                            Accessible.role: Accessible.EditableText
                            activeFocusOnTab: true
                            Accessible.name: detailRow.trigger
                        }
                        // Past three lines the signature scrolls, keeping the cursor in view.
                        Flickable {
                            id: editView
                            objectName: "detailEditView"
                            visible: detailRow.multiline
                            anchors.fill: parent
                            anchors.leftMargin: 10
                            anchors.rightMargin: 10
                            anchors.topMargin: 7
                            anchors.bottomMargin: 7
                            contentWidth: width
                            contentHeight: edit.contentHeight
                            interactive: contentHeight > height
                            boundsBehavior: Flickable.StopAtBounds
                            clip: true
                            function reveal(r) {
                                if (contentY > r.y)
                                    contentY = r.y
                                else if (contentY + height < r.y + r.height)
                                    contentY = r.y + r.height - height
                            }
                            TextEdit {
                                id: edit
                                objectName: "detailEdit"
                                readonly property real lineHeight: lineCount > 0
                                    ? contentHeight / lineCount : font.pixelSize * 1.3
                                width: editView.width
                                font: Typography.sized(14, Font.Normal)
                                color: Tokens.ink
                                selectionColor: Tokens.selection
                                selectByMouse: true
                                wrapMode: TextEdit.Wrap
                                textFormat: TextEdit.PlainText
                                text: detailRow.value
                                onTextChanged: if (detailRow.multiline && text !== detailRow.value)
                                    card.edited(detailRow.trigger, text)
                                onCursorRectangleChanged: editView.reveal(cursorRectangle)
                                Accessible.role: Accessible.EditableText
                                Accessible.name: detailRow.trigger
                                // Reached by Tab like the other details, and left by it: a
                                // signature needs no tab characters.
                                activeFocusOnTab: true
                                Keys.onTabPressed: edit.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                                Keys.onBacktabPressed: edit.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                            }
                        }
                        Text {
                            id: prompt
                            objectName: "detailPrompt"
                            visible: detailRow.value === ""
                            x: 10
                            y: detailRow.multiline ? 7 : (parent.height - height) / 2
                            text: detailRow.modelData.prompt
                            textFormat: Text.PlainText
                            font: input.font
                            color: Tokens.ink3
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }
        Text {
            objectName: "contactNote"
            visible: card.note !== ""
            width: parent.width
            text: card.note
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Typography.sized(13, Font.Normal)
            color: Tokens.ink2
        }
        Item {
            width: parent.width
            height: buttons.height
            Row {
                id: buttons
                spacing: 8
                PrimaryButton {
                    objectName: "saveDetails"
                    text: "Save"
                    enabled: card.canSave
                    onClicked: card.save()
                }
                QuietButton {
                    id: cardButton
                    objectName: "useContactCard"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Use my contact card"
                    onClicked: card.useContactCard()
                    ShellToolTip {
                        shown: cardButton.hovered
                        text: "Fills these from your own card in your address book"
                    }
                }
            }
            QuietButton {
                objectName: "notNow"
                anchors.right: parent.right
                anchors.verticalCenter: buttons.verticalCenter
                text: "Not now"
                onClicked: card.notNow()
            }
        }
    }
}
