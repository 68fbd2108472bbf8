import createDOMPurify, { type DOMPurify } from 'dompurify';

// What a research body may hold: text formatting, paragraphs, headings, lists, tables, links and images.
const ALLOWED_TAGS = [
  'a', 'abbr', 'b', 'blockquote', 'br', 'caption', 'cite', 'code', 'col', 'colgroup', 'dd', 'del', 'div', 'dl', 'dt', 'em',
  'figcaption', 'figure', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'hr', 'i', 'img', 'ins', 'li', 'mark', 'ol', 'p', 'pre', 'q', 's',
  'small', 'span', 'strong', 'sub', 'sup', 'table', 'tbody', 'td', 'tfoot', 'th', 'thead', 'tr', 'u', 'ul',
];
const ALLOWED_ATTR = ['href', 'src', 'alt', 'title', 'width', 'height', 'colspan', 'rowspan', 'align', 'target', 'rel'];
// Links and pictures only to web, mail and phone addresses: no script, data or file addresses, nothing relative.
const ALLOWED_URI_REGEXP = /^(?:https?:|mailto:|tel:)/i;

let purifier: DOMPurify | undefined;

function instance(): DOMPurify {
  if (purifier) return purifier;
  const p = createDOMPurify(window);
  p.addHook('afterSanitizeAttributes', (node) => {
    // The library lets data addresses through for pictures; only web addresses are loaded here.
    const src = node.getAttribute('src');
    if (src !== null && !/^https?:/i.test(src.trim())) node.removeAttribute('src');
    if (node.nodeName === 'A') {
      node.setAttribute('target', '_blank');
      node.setAttribute('rel', 'noopener noreferrer');
    }
  });
  purifier = p;
  return p;
}

/** Back-end HTML made safe to insert: only the allowed elements and plain attributes stay. */
export function sanitizeContent(html: unknown): string {
  if (typeof html !== 'string' || html === '') return '';
  return instance().sanitize(html, {
    ALLOWED_TAGS,
    ALLOWED_ATTR,
    ALLOWED_URI_REGEXP,
    // Attributes that hold no address are not held to the address rule.
    ADD_URI_SAFE_ATTR: ['alt', 'title', 'width', 'height', 'colspan', 'rowspan', 'align', 'target', 'rel'],
    ALLOW_DATA_ATTR: false,
    ALLOW_ARIA_ATTR: false,
    KEEP_CONTENT: true,
    // Scripts, styles, frames and forms go with their content.
    FORBID_CONTENTS: ['script', 'style', 'iframe', 'frame', 'frameset', 'object', 'embed', 'form', 'noscript', 'template', 'textarea', 'select', 'svg', 'math'],
  }) as string;
}

/** The address a click on a link of sanitised content goes to, or null when the click was not on a link. */
export function linkOfClick(target: EventTarget | null, within: HTMLElement): string | null {
  if (!(target instanceof Element)) return null;
  const a = target.closest('a');
  if (!a || !within.contains(a)) return null;
  return a.getAttribute('href') ?? '';
}
