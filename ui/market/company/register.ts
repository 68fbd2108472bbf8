// Imported once at start: the chrome's Buy, Sell and stock links open this window.
import { provideLaterView } from '../../app/layout/laterViews';
import CompanyWindow from './CompanyWindow.svelte';

provideLaterView('CompanyWindow', CompanyWindow);
