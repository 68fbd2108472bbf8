import './shell/theme/app.css';
import { mount } from 'svelte';
import App from './app/App.svelte';
import { APP_VERSION, BUILD_REVISION } from './shell/config';
import { answerSendAndClose, followLeaveRisks, followPageLeave } from './shell/lifecycle';
import { useDisplayScaling } from './shell/theme/displayScaling';
import { bindDocumentTheme, followSystemColorScheme } from './shell/theme/documentTheme';

// The machine-wide scaling preferences are read once, when the window starts.
useDisplayScaling();

console.log('BUILD_REV:', BUILD_REVISION, APP_VERSION);
document.documentElement.setAttribute('data-build-rev', BUILD_REVISION);
followSystemColorScheme();
// Saves still on their timers go out when the window reloads or closes.
followPageLeave();
// Work that could not outlive the page (too big, or waiting for "Save") makes the browser ask first.
followLeaveRisks();
// A sign-out in another window asks this one to send its saves and close.
answerSendAndClose();
bindDocumentTheme();

const target = document.getElementById('app');
if (!target) throw new Error('The page has no element with id "app"');
mount(App, { target });
