import QtQuick
import Lumavert.Ui

// One question of the conversation and the one body that fits how far it came: a message to
// send, an answer with its sources, an error, a stop, or the thinking lines while it is the
// last one and the answer is being made.
Column {
    id: exchange

    property QtObject panel
    property bool isLast: false
    property bool thinking: false
    required property string exchangeId
    required property string question
    required property string answer
    required property bool hasAnswer
    required property var sources
    required property var searchQueries
    required property string error
    required property bool withoutSearch
    required property bool stopped
    required property bool hasMessage
    required property string messagePhase
    required property string messageDraft
    required property string messageFailure
    required property string messageChat
    required property string messageApp
    required property string messageKind

    readonly property string body: hasMessage ? "message" : hasAnswer ? "answer"
        : error !== "" ? "error" : stopped ? "stopped" : isLast && thinking ? "thinking" : ""

    spacing: 10

    QuestionBubble {
        width: exchange.width
        text: exchange.question
        rightToLeft: exchange.panel ? exchange.panel.startsRightToLeft(exchange.question) : false
    }

    // Fades and rises in once, when it first shows.
    Item {
        id: reveal
        width: exchange.width
        height: revealed.implicitHeight
        visible: exchange.body === "message" || exchange.body === "answer"
        opacity: 0

        Column {
            id: revealed
            width: parent.width
            spacing: 10

            SendBlock {
                width: parent.width
                visible: exchange.body === "message"
                panel: exchange.panel
                exchangeId: exchange.exchangeId
                phase: exchange.messagePhase
                draft: exchange.messageDraft
                failure: exchange.messageFailure
                chat: exchange.messageChat
                appName: exchange.messageApp
                kind: exchange.messageKind
            }
            AnswerText {
                width: parent.width
                visible: exchange.body === "answer"
                panel: exchange.panel
                text: exchange.answer
            }
            Text {
                objectName: "withoutSearch"
                width: parent.width
                visible: exchange.body === "answer" && exchange.withoutSearch
                text: "Answered without Google Search — your key's plan doesn't include it."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Typography.sized(11, Font.Normal)
                color: Tokens.floatingInk(0.6)
            }
            SourceChips {
                width: parent.width
                visible: exchange.body === "answer" && any
                panel: exchange.panel
                sources: exchange.sources
            }
            SuggestionChips {
                width: parent.width
                visible: exchange.body === "answer" && queries.length > 0
                panel: exchange.panel
                queries: exchange.searchQueries
            }
        }
        onVisibleChanged: if (visible) show()
        Component.onCompleted: if (visible) show()

        function show() {
            if (Theme.reduceMotion) {
                opacity = 1
                return
            }
            rise.restart()
        }
        transform: Translate { id: shift; y: 0 }
        ParallelAnimation {
            id: rise
            NumberAnimation { target: reveal; property: "opacity"; from: 0; to: 1; duration: 750; easing.type: Easing.OutCubic }
            NumberAnimation { target: shift; property: "y"; from: 6; to: 0; duration: 750; easing.type: Easing.OutCubic }
        }
    }

    Row {
        objectName: "errorRow"
        visible: exchange.body === "error"
        width: exchange.width
        spacing: 8

        Icon { anchors.verticalCenter: parent.verticalCenter; name: "exclamationmark.triangle.fill"; size: 14; color: Tokens.danger }
        Text {
            objectName: "errorText"
            anchors.verticalCenter: parent.verticalCenter
            width: exchange.width - 22 - retry.width - 16
            text: exchange.error
            textFormat: Text.PlainText
            // Read out beside its Retry, so a screen reader says why the answer failed.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            wrapMode: Text.Wrap
            font: Typography.sized(13, Font.Normal)
            color: Tokens.floatingInk(1.0)
        }
        PlainRetry {
            id: retry
            anchors.verticalCenter: parent.verticalCenter
            onClicked: exchange.panel.retry(exchange.exchangeId)
        }
    }

    Row {
        objectName: "stoppedRow"
        visible: exchange.body === "stopped"
        width: exchange.width
        spacing: 8

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: exchange.width - stoppedRetry.width - 8
            text: "Stopped."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Typography.sized(11, Font.Normal)
            color: Tokens.floatingInk(0.6)
        }
        PlainRetry {
            id: stoppedRetry
            objectName: "stoppedRetry"
            anchors.verticalCenter: parent.verticalCenter
            onClicked: exchange.panel.retry(exchange.exchangeId)
        }
    }

    SkeletonLines {
        width: exchange.width
        visible: exchange.body === "thinking"
    }
}
