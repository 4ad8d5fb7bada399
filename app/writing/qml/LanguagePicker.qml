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
        onTextEdited: picker.query = text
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
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Item {
            id: row
            objectName: "language_" + modelData.tag
            required property var modelData
            width: list.width
            height: 28

            Rectangle {
                anchors.fill: parent
                radius: 6
                color: hover.hovered ? colors.group : "transparent"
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
            HoverHandler { id: hover }
            TapHandler { onTapped: picker.panel.chooseLanguage(row.modelData.tag) }
        }
    }
}
