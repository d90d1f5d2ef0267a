package com.sprout.test;

import com.sprout.game.SproutBridge;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The app's side of the bridge as the JVM test plays it: every request is recorded; videos
 * are watched, purchases go through and videos are available, each answered later, when the
 * test host drains the queue (as the app would on its next main-thread turn, never inside
 * the request). An "ADmeng" request with the code "THROW" throws, to show that a failing
 * Java handler does not break the native side.
 */
public final class FakeJavaSide implements SproutBridge.RequestHandler {
    private static final List<String> requests = new ArrayList<>();
    private static final ArrayDeque<String> answers = new ArrayDeque<>();

    /**
     * Loads the game's native library as the app's activity does at start; the VM runs its
     * JNI_OnLoad with this class's loader.
     */
    public static void loadGame(String libraryPath) {
        System.load(libraryPath);
    }

    public static void install() {
        SproutBridge.setRequestHandler(new FakeJavaSide());
    }

    @Override
    public void onRequest(String json) {
        requests.add(json);
        String toBeCalled = member(json, "to_be_called");
        String eventcode = member(json, "eventcode");
        if ("THROW".equals(eventcode)) {
            throw new IllegalStateException("the ad network is not ready");
        }
        if ("VideoCallBack".equals(toBeCalled) || "hasReward".equals(toBeCalled)) {
            answers.add(SproutBridge.result(toBeCalled, 1, eventcode));
        } else if ("BuyCallBack".equals(toBeCalled)) {
            answers.add(SproutBridge.result(toBeCalled, 1, Integer.parseInt(eventcode)));
        }
    }

    /** Delivers every queued answer to the native side; returns how many. */
    public static int deliverPending() {
        int delivered = 0;
        for (String answer; (answer = answers.poll()) != null; delivered++) {
            SproutBridge.CPPNativeCallHandler(answer);
        }
        return delivered;
    }

    /** Hands a text of the test's choice to the native side. */
    public static void send(String json) {
        SproutBridge.CPPNativeCallHandler(json);
    }

    public static int requestCount() {
        return requests.size();
    }

    public static String request(int index) {
        return requests.get(index);
    }

    /** The value of a string member anywhere in the flat request text, or null. */
    private static String member(String json, String name) {
        Matcher m = Pattern.compile("\"" + Pattern.quote(name) + "\":\"([^\"]*)\"").matcher(json);
        return m.find() ? m.group(1) : null;
    }
}
