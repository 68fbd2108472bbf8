export { ENDPOINT_CONFIG, resolveSocketBase, type EndpointConfig } from './endpoints';
export { REFRESH_TOKEN_KEY, TRADE_REFRESH_TOKEN_KEY } from './tokens';
export { APP_VERSION, BUILD_REVISION, BUILD_PROFILE, BUILD_TARGET, CIPHER_PASSPHRASE } from './build';
export { CONTACT_INFO, type ContactInfo } from './contact';
