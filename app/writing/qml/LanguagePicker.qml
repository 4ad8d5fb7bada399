import QtQuick
import QtQuick.Controls
import Lumavert.Ui

// Translate's target language: a search over the suggested languages and then all others.
Column {
    id: picker

    property QtObject panel
    property string query: ""
    readonly property var rows: panel ? panel.languages(query) : []
    PanelInk { id: colors }

    function chooseAt(index) {
        if (index >= 0 && index < rows.length)
            panel.chooseLanguage(rows[index].tag)
    }

    spacing: 8

    PlainButton {
        objectName: "translateBack"
        systemImage: "chevron.left"
        text: "Translate to…"
        pixelSize: 14
        weight: Font.DemiBold
        tint: colors.of(1.0)
        onClicked: picker.panel.backToTools()
    }
    TextField {
        id: search
        objectName: "languageSearch"
        width: parent.width
        height: 28
        leftPadding: 8
        rightPadding: 8
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        placeholderText: "Search languages"
        placeholderTextColor: colors.of(0.58)
        font: Typography.sized(13, Font.Normal)
        color: colors.of(1.0)
        selectionColor: Tokens.selection
        Accessible.name: placeholderText
        onTextEdited: picker.query = text
        // Return takes the first language listed for what was typed; Down walks the list.
        Keys.onReturnPressed: picker.chooseAt(0)
        Keys.onEnterPressed: picker.chooseAt(0)
        Keys.onDownPressed: {
            if (picker.rows.length === 0)
                return
            list.currentIndex = 0
            list.forceActiveFocus(Qt.TabFocusReason)
        }
        background: Rectangle {
            radius: 7
            color: colors.group
            border.color: search.activeFocus ? Tokens.primary : Tokens.hairline
            border.width: 1
        }
    }
    ListView {
        id: list
        objectName: "languageList"
        width: parent.width
        height: Math.min(220, contentHeight)
        spacing: 2
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: picker.rows
        activeFocusOnTab: true
        keyNavigationWraps: false
        highlightMoveDuration: 0
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        Keys.onReturnPressed: picker.chooseAt(list.currentIndex)
        Keys.onEnterPressed: picker.chooseAt(list.currentIndex)
        Keys.onSpacePressed: picker.chooseAt(list.currentIndex)
        Keys.onUpPressed: (event) => {
            if (list.currentIndex <= 0)
                search.forceActiveFocus(Qt.TabFocusReason)
            else
                list.decrementCurrentIndex()
        }
        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0

        delegate: Item {
            id: row
            objectName: "language_" + modelData.tag
            required property var modelData
            required property int index
            readonly property bool keyed: ListView.isCurrentItem && list.activeFocus
            width: list.width
            height: 28
            Accessible.role: Accessible.Button
            Accessible.name: modelData.nativeName + ", " + modelData.displayName
            Accessible.onPressAction: picker.panel.chooseLanguage(row.modelData.tag)
            activeFocusOnTab: true
            Keys.onSpacePressed: picker.panel.chooseLanguage(row.modelData.tag)
            Keys.onReturnPressed: picker.panel.chooseLanguage(row.modelData.tag)
            FocusMark {}

            Rectangle {
                anchors.fill: parent
                radius: 6
                color: hover.hovered || row.keyed ? colors.group : "transparent"
            }
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: row.modelData.nativeName
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.Normal)
                color: colors.of(1.0)
            }
            Text {
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: row.modelData.displayName
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.Normal)
                color: colors.of(0.58)
            }
            FocusMark { visible: row.keyed; radius: 8 }
            HoverHandler { id: hover }
            TapHandler { onTapped: picker.panel.chooseLanguage(row.modelData.tag) }
        }
    }
    // The search takes the typing as soon as the picker shows.
    Component.onCompleted: search.forceActiveFocus()
}
