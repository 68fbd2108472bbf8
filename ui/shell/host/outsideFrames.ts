/**
 * What a frame of an outside page (the broker's chart page, bond site, video player, PDF report) may do:
 * run its scripts on its own origin, and nothing that reaches past the frame. Without "allow-popups" its
 * window.open opens nothing, and without "allow-top-navigation" it cannot move the window away (in the
 * host either would turn into a browser tab).
 */
export const OUTSIDE_PAGE_SANDBOX = 'allow-scripts allow-same-origin';
/** The bond site takes orders through its own forms. */
export const OUTSIDE_FORM_SANDBOX = `${OUTSIDE_PAGE_SANDBOX} allow-forms`;

/** The features a framed outside page may ask for: full screen; a video player also plays on its own. */
export const OUTSIDE_PAGE_ALLOW = 'fullscreen';
export const OUTSIDE_PLAYER_ALLOW = 'fullscreen; autoplay; encrypted-media; picture-in-picture';
