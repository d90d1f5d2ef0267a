package com.sprout.game;

/**
 * The Java end of the game's message bridge.
 *
 * <p>The native game sends every request (ads, rewarded videos, video availability, store
 * purchases, analytics events, the rate and exit requests) as one JSON text to
 * {@link #RecieveCppMessage}; the app performs it in its {@link RequestHandler} and answers
 * "Video", "Buy" and "Reward" requests through {@link #CPPNativeCallHandler} under the
 * selector named by the request's "to_be_called".
 *
 * <p>Threads: requests arrive on the engine's main (GL) thread. Answers must be handed back on
 * that same thread, for example by posting them to the GL view's event queue; the native side
 * has no locks.
 */
public final class SproutBridge {
    /** Performs the game's requests; installed by the app at start. */
    public interface RequestHandler {
        /**
         * One request: {"calling_method_name":"sendAdActions"|"userActions",
         * "calling_method_params":{"to_group":..., "type":..., "eventcode":...,
         * "to_be_called":..., "info":...}}.
         */
        void onRequest(String json);
    }

    private static volatile RequestHandler handler;

    private SproutBridge() {}

    public static void setRequestHandler(RequestHandler requestHandler) {
        handler = requestHandler;
    }

    /** Called by the native side with one request. */
    public static void RecieveCppMessage(String json) {
        RequestHandler current = handler;
        if (current != null) {
            current.onRequest(json);
        }
    }

    /** Hands one message to the native side. Call it on the engine's main thread. */
    public static native void CPPNativeCallHandler(String json);

    /** The answer to a "Video" or "Reward" request ("VideoCallBack" / "hasReward"). */
    public static String result(String selector, int resultCode, String sku) {
        return result(selector, "\"resultCode\":" + resultCode + ",\"sku\":" + quote(sku));
    }

    /** The answer to a "Buy" request ("BuyCallBack"): sku echoes the product number asked for. */
    public static String result(String selector, int resultCode, int sku) {
        return result(selector, "\"resultCode\":" + resultCode + ",\"sku\":" + sku);
    }

    private static String result(String selector, String fields) {
        String name = quote(selector);
        return "{\"to_group\":\"Ads_Group\",\"calling_method_name\":" + name
                + ",\"calling_method_params\":{" + name + ":{" + fields + "}}}";
    }

    /** A JSON string literal. */
    static String quote(String text) {
        StringBuilder out = new StringBuilder(text.length() + 2).append('"');
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c == '"' || c == '\\') {
                out.append('\\').append(c);
            } else if (c < 0x20) {
                out.append(String.format("\\u%04x", (int) c));
            } else {
                out.append(c);
            }
        }
        return out.append('"').toString();
    }
}
