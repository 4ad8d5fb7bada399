import QtQuick
import QtQuick.Controls.Basic as C
import Lumavert.Ui

// The languages to translate a call into: the user's own first, then the rest by name, with a
// search field over them. It stays inside the notepad, however many languages there are; Down
// goes from the field into the list and Return picks.
C.Popup {
    id: picker

    // NotepadTranscriptModel.
    property var model
    property string filter: ""
    // Made at the first opening and kept: a pick closes the list from one of its own rows.
    property bool made: false
    readonly property var languages: model && made ? model.languages(filter) : []

    // The room below the control, set as it opens.
    property real maxHeight: 400

    objectName: "languagePicker"
    width: 260
    height: Math.min(implicitHeight, maxHeight)
    padding: 6
    focus: true
    closePolicy: C.Popup.CloseOnEscape | C.Popup.CloseOnPressOutside

    // Below `anchor`, kept inside the parent.
    function openAt(anchor) {
        const at = anchor.mapToItem(parent, 0, anchor.height + 6)
        x = Math.max(8, Math.min(at.x + anchor.width - width, parent.width - width - 8))
        y = at.y
        maxHeight = Math.max(120, parent.height - at.y - 8)
        filter = ""
        search.text = ""
        made = true
        // The search takes the keys, as the desktop's own menu grabbed them.
        const window = anchor.Window.window
        if (window && !window.active)
            window.requestActivate()
        open()
        list.currentIndex = -1
        search.forceActiveFocus()
    }
    function pick(index) {
        const entry = languages[index]
        if (!entry)
            return
        close()
        model.pickLanguage(entry.tag)
    }

    background: Rectangle {
        radius: 8
        color: Tokens.surface
        border.width: 0.5
        border.color: Tokens.hairline
    }

    contentItem: Column {
        spacing: 4

        ShellMenuItem {
            objectName: "stopTranslating"
            width: parent.width
            visible: !!(picker.model && picker.model.translationRunning)
            text: "Stop translating"
            onClicked: {
                picker.close()
                picker.model.stopTranslating()
            }
        }
        Text {
            x: 8
            width: parent.width - 16
            text: "Translate what the others say into"
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Medium)
            color: Tokens.ink3
            elide: Text.ElideRight
        }
        Rectangle {
            width: parent.width
            height: 30
            radius: 6
            color: Tokens.group
            border.width: search.activeFocus ? 1 : 0.5
            border.color: search.activeFocus ? Tokens.primary : Tokens.hairline
            TextInput {
                id: search
                objectName: "languageSearch"
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                verticalAlignment: TextInput.AlignVCenter
                font: Typography.callout
                color: Tokens.ink
                selectionColor: Tokens.selection
                clip: true
                activeFocusOnTab: true
                Accessible.role: Accessible.EditableText
                Accessible.name: "Search languages"
                onTextEdited: {
                    picker.filter = text
                    list.currentIndex = -1
                }
                Keys.onDownPressed: if (list.count > 0) {
                    list.currentIndex = 0
                    list.currentItem.forceActiveFocus()
                }
                // Return picks the only one, or the first, of what the search left.
                Keys.onReturnPressed: if (text !== "") picker.pick(0)
                Keys.onEnterPressed: if (text !== "") picker.pick(0)
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: search.text === ""
                    text: "Search languages"
                    textFormat: Text.PlainText
                    font: search.font
                    color: Tokens.ink3
                    Accessible.ignored: true
                }
            }
        }
        Text {
            objectName: "noLanguage"
            x: 8
            visible: list.count === 0
            text: "No language matches."
            textFormat: Text.PlainText
            font: Typography.callout
            color: Tokens.ink2
        }
        ListView {
            id: list
            objectName: "languageList"
            width: parent.width
            height: Math.min(contentHeight, 320,
                Math.max(0, picker.maxHeight - picker.topPadding - picker.bottomPadding - y))
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            highlightMoveDuration: 0
            model: picker.languages
            C.ScrollBar.vertical: C.ScrollBar { policy: C.ScrollBar.AsNeeded }
            delegate: ShellMenuItem {
                id: entry
                required property var modelData
                required property int index
                // The first of the user's languages, and the first of the rest, carry their name.
                readonly property bool startsGroup: index === 0
                    || picker.languages[index - 1].suggested !== modelData.suggested
                width: list.width
                topInset: startsGroup ? 22 : 0
                topPadding: topInset
                implicitHeight: 28 + topInset
                Text {
                    objectName: "languageGroup"
                    x: 8
                    y: 6
                    visible: entry.startsGroup
                    text: entry.modelData.suggested ? "Your languages" : "All languages"
                    textFormat: Text.PlainText
                    font: Typography.sized(11, Font.Medium)
                    color: Tokens.ink3
                    Accessible.ignored: true
                }
                text: modelData.name
                highlighted: activeFocus || hovered
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.MenuItem
                onClicked: picker.pick(index)
                Keys.onReturnPressed: picker.pick(index)
                Keys.onEnterPressed: picker.pick(index)
                Keys.onUpPressed: {
                    if (index === 0) {
                        list.currentIndex = -1
                        search.forceActiveFocus()
                    } else {
                        list.decrementCurrentIndex()
                        list.currentItem.forceActiveFocus()
                    }
                }
                Keys.onDownPressed: {
                    list.incrementCurrentIndex()
                    list.currentItem.forceActiveFocus()
                }
            }
        }
    }
}
