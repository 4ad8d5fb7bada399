import QtQuick
import Lumavert.Ui

// The transcript block of a detail page: a paragraph per segment, the speaker above each when
// several speak, the sentence being heard highlighted, and a click on a sentence playing from
// there. While playing, the paragraph being heard is kept in the middle of the page.
CardBackground {
    id: block

    // VoiceTranscriptModel.
    property var model: null
    // The page's scroll view.
    property Flickable flickable: null

    objectName: "voiceTranscript"
    padding: 16
    implicitHeight: column.implicitHeight + 2 * padding

    function scrollTo(segment) {
        if (!flickable)
            return
        const middle = paragraphs.rowMiddle(segment)
        if (middle < 0)
            return
        const most = flickable.contentHeight - flickable.height
        follow.stop()
        follow.to = Math.max(0, Math.min(middle - flickable.height / 2, most))
        follow.start()
    }

    Connections {
        target: block.model
        function onFollowRequested(segment) { block.scrollTo(segment) }
    }

    NumberAnimation {
        id: follow
        objectName: "followAnimation"
        target: block.flickable
        property: "contentY"
        duration: 250
        // The ease-out curve.
        easing.type: Easing.Bezier
        easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
    }

    Column {
        id: column
        width: parent.width
        spacing: 12

        PageListView {
            id: paragraphs
            objectName: "paragraphs"
            width: column.width
            flickable: block.flickable
            spacing: column.spacing
            model: block.model ? block.model.paragraphs : []

            delegate: Column {
                id: paragraph

                required property var modelData
                required property int index

                objectName: "paragraph-" + index
                width: paragraphs.width
                spacing: 2

                Text {
                    objectName: "speaker"
                    visible: !!(block.model && block.model.showsSpeakers)
                    width: parent.width
                    text: paragraph.modelData.speaker
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Typography.sized(12, Font.DemiBold)
                    color: Tokens.ink2
                }

                TextEdit {
                    id: sentences

                    readonly property bool current: !!block.model
                        && block.model.currentParagraph === paragraph.index

                    function showCurrent() {
                        if (current)
                            select(block.model.currentFrom, block.model.currentTo)
                        else
                            deselect()
                    }

                    objectName: "sentences"
                    width: parent.width
                    text: paragraph.modelData.text
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    // Not the user's selection: it shows the sentence being heard.
                    selectByMouse: false
                    activeFocusOnPress: false
                    wrapMode: TextEdit.Wrap
                    font: Typography.sized(14, Font.Normal)
                    color: Tokens.ink
                    selectionColor: Tokens.primaryContainer
                    selectedTextColor: Tokens.onPrimaryContainer
                    horizontalAlignment: paragraph.modelData.rightToLeft ? TextEdit.AlignRight
                                                                         : TextEdit.AlignLeft
                    onCurrentChanged: showCurrent()
                    Component.onCompleted: showCurrent()

                    Connections {
                        target: block.model
                        function onCurrentChanged() { sentences.showCurrent() }
                    }

                    MouseArea {
                        anchors.fill: parent
                        enabled: !!(block.model && block.model.available)
                        cursorShape: Qt.PointingHandCursor
                        onClicked: function(mouse) {
                            const link = block.model.linkAt(paragraph.index,
                                sentences.positionAt(mouse.x, mouse.y))
                            if (link !== "")
                                block.model.openSeekLink(link)
                        }
                    }
                }
            }
        }

        Text {
            objectName: "hint"
            visible: !!(block.model && block.model.available)
            width: parent.width
            text: block.model ? block.model.hint : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Typography.sized(12, Font.Normal)
            color: Tokens.ink3
        }
    }
}
