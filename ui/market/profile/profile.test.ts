import { describe, expect, it } from 'vitest';
import { websiteView } from './profile';

describe('company website', () => {
  it.each<[string, unknown, ReturnType<typeof websiteView>]>([
    ['an https address as given', 'https://www.karang.co.id/ir', { kind: 'link', href: 'https://www.karang.co.id/ir', text: 'https://www.karang.co.id/ir' }],
    ['an http address as given', 'http://karang.com', { kind: 'link', href: 'http://karang.com', text: 'http://karang.com' }],
    ['a bare host name on https', 'www.karang.co.id', { kind: 'link', href: 'https://www.karang.co.id', text: 'www.karang.co.id' }],
    ['a host name with a path', 'karang.co.id/about-us', { kind: 'link', href: 'https://karang.co.id/about-us', text: 'karang.co.id/about-us' }],
    ['a script address is text', 'javascript:alert(1)', { kind: 'text', text: 'javascript:alert(1)' }],
    ['a script address naming http is text', 'javascript:alert("http")', { kind: 'text', text: 'javascript:alert("http")' }],
    ['another scheme is text', 'ftp://files.karang.co.id', { kind: 'text', text: 'ftp://files.karang.co.id' }],
    ['a data address is text', 'data:text/html,<b>x</b>', { kind: 'text', text: 'data:text/html,<b>x</b>' }],
    ['words are text', 'see annual report', { kind: 'text', text: 'see annual report' }],
    ['a single word is text', 'karang', { kind: 'text', text: 'karang' }],
    ['an http address without a host is text', 'https://', { kind: 'text', text: 'https://' }],
    ['empty shows nothing', '', { kind: 'none' }],
    ['spaces show nothing', '   ', { kind: 'none' }],
    ['not a text shows nothing', 42, { kind: 'none' }],
  ])('%s', (_name, website, expected) => {
    expect(websiteView(website)).toEqual(expected);
  });
});
